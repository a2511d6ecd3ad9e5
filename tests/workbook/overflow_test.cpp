/*
 * Appends three rows more than fit below the two header rows and checks that the surplus lands on
 * an added sheet. Each row is computed from its index, which is stored in column B. The test reads
 * that column with one counter that runs from the first sheet on into the added one, so a lost,
 * repeated or misplaced row breaks the sequence.
 */
#include "TemplateWorkbook.h"
#include "WorkbookFixtures.h"
#include "XlsxReader.h"

#include <gtest/gtest.h>

namespace {

// Made on demand, so a million rows cost no memory in the test.
class NumberedRows final : public RowSource {
public:
    explicit NumberedRows(std::size_t count)
        : count_(count)
    {
    }
    std::size_t row_count() const override { return count_; }
    void fill_row(std::size_t index, std::vector<CellValue>& cells) const override
    {
        cells = {std::string("t"), static_cast<double>(index), 20.0, std::string("\u00b0C")};
    }

private:
    std::size_t count_;
};

// 2 to the power of 20, the number of rows an xlsx sheet can have.
constexpr std::size_t sheet_rows = 1048576;

// Rows past the last row of the sheet continue on an added sheet with the
// same labels and columns; none is lost and the chart covers the first sheet.
TEST(WorkbookOverflow, RowsBeyondTheLastRowContinueOnAnAddedSheet)
{
    // Rows 1 and 2 hold labels and headers, so 1048574 rows fit and the other three go to rows 3-5
    // of the added sheet.
    const std::size_t fit = sheet_rows - 2;
    NumberedRows rows(fit + 3);
    TempFolder folder;
    TemplateWorkbook workbook = TemplateWorkbook::open(shipped_template());
    workbook.select_sheet("TempData");
    workbook.set_cell("B1", std::string("SN-9"));
    workbook.append_rows(rows);
    const SaveReport report = workbook.save(folder.file("long.xlsx"));
    EXPECT_EQ(report.rows_written, fit + 3);
    EXPECT_EQ(report.added_sheets, std::vector<std::string>{"TempData (2)"});

    const XlsxReader reader(folder.file("long.xlsx"));
    EXPECT_EQ(reader.sheet_names(), (std::vector<std::string>{"TempData", "Events", "TempData (2)"}));
    // Appended rows fill A to D; the range reaches G because of the label in G1.
    EXPECT_EQ(reader.dimension("TempData"), "A1:G1048576");
    std::size_t next_seconds = 0;
    std::size_t last_row = 0;
    // ASSERT_EQ leaves only the lambda, so a mismatch does not stop the reading of later rows.
    reader.for_each_row("TempData", [&](std::size_t row, const XlsxReader::Row& cells) {
        last_row = row;
        if (row >= 3) {
            ASSERT_EQ(std::get<double>(cells.at(2).value), static_cast<double>(next_seconds++)) << row;
        }
    });
    EXPECT_EQ(last_row, sheet_rows);
    EXPECT_EQ(reader.chart_formulas(),
              (std::vector<std::string>{"TempData!$B$3:$B$1048576", "TempData!$C$3:$C$1048576"}));

    const auto added = reader.cells("TempData (2)");
    EXPECT_EQ(std::get<std::string>(added.at("A1").value), "Serial Number:");
    EXPECT_EQ(std::get<std::string>(added.at("B1").value), "SN-9");
    EXPECT_EQ(std::get<std::string>(added.at("C2").value), "Temperature");
    // The counter stands at 1048574 after the first sheet, so these rows hold 1048574, 1048575 and
    // 1048576.
    for (std::size_t row = 3; row <= 5; ++row)
        EXPECT_EQ(std::get<double>(added.at("B" + std::to_string(row)).value), static_cast<double>(next_seconds++));
    EXPECT_EQ(reader.dimension("TempData (2)"), "A1:G5");
    const std::string added_xml = reader.entry(reader.sheet_part("TempData (2)"));
    EXPECT_EQ(added_xml.find("<drawing"), std::string::npos) << "the added sheet has no chart";
    // Two selected tabs would open as a group, where an edit on one sheet also changes the other.
    EXPECT_EQ(added_xml.find("tabSelected"), std::string::npos);
    EXPECT_NE(added_xml.find("<cols>"), std::string::npos) << "the added sheet keeps the column formats";
}

}  // namespace
