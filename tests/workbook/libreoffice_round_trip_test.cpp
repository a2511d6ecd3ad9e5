#include "LibreOffice.h"
#include "TemplateWorkbook.h"
#include "WorkbookFixtures.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

struct Saved {
    std::string name;
    std::string template_path;
    std::string serial;
    std::string note;
    Table rows;
    std::size_t first_row;
};

std::string csv_cell(const CsvTable& table, std::size_t row, std::size_t column)
{
    if (row > table.size() || column > table[row - 1].size())
        return {};
    return table[row - 1][column - 1];
}

// LibreOffice writes numbers with 15 significant digits.
void expect_same_cell(const std::string& csv, const CellValue& value, const std::string& where)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        EXPECT_EQ(csv, *text) << where;
        return;
    }
    const double number = std::get<double>(value);
    if (!std::isfinite(number)) {
        EXPECT_EQ(csv, std::isnan(number) ? "nan" : (number > 0 ? "inf" : "-inf")) << where;
        return;
    }
    double read = 0;
    const auto result = std::from_chars(csv.data(), csv.data() + csv.size(), read);
    ASSERT_TRUE(result.ec == std::errc() && result.ptr == csv.data() + csv.size()) << where << ": " << csv;
    EXPECT_NEAR(read, number, 1e-14 * std::max(1.0, std::abs(number))) << where;
}

// A real spreadsheet program opens what we save and reads B1, D1 and every
// row as written; the cases share one LibreOffice start-up.
TEST(LibreOfficeRoundTrip, ReadsSerialNoteAndEveryRow)
{
    TempFolder folder;
    write_plain_workbook(
        folder.file("three-rows.xlsx"),
        worksheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Serial</t></is></c></row>)"
                  R"(<row r="2"><c r="A2"><v>2</v></c></row><row r="3"><c r="A3"><v>3</v></c></row>)"));
    const double inf = std::numeric_limits<double>::infinity();
    const std::string odd_text = "< & \" ' \x07 \xF0\x9F\x8C\xA1 _x0041_";
    const std::vector<Saved> cases = {
        {"celsius", shipped_template(), "206A3B5C5041", "calibration run", recording(250), 3},
        {"fahrenheit", shipped_template(), "206A3B5C5041", "", recording(40, "\u00b0F"), 3},
        {"empty", shipped_template(), "", "nothing recorded", {}, 3},
        {"odd-texts", shipped_template(), odd_text, odd_text + " note", {{odd_text, 1.5, -0.25, odd_text}}, 3},
        {"not-finite",
         shipped_template(),
         "SN",
         "",
         {{std::string("t"), 0.0, std::nan(""), std::string("C")},
          {std::string("t"), 1.0, inf, std::string("C")},
          {std::string("t"), 2.0, -inf, std::string("C")}},
         3},
        {"below-row-3", folder.file("three-rows.xlsx"), "SN", "note", recording(5), 4},
    };
    std::vector<std::string> saved_files;
    for (const Saved& c : cases) {
        TableRows rows(c.rows);
        TemplateWorkbook workbook = TemplateWorkbook::open(c.template_path);
        workbook.select_sheet("TempData");
        workbook.set_cell("B1", c.serial.empty() ? CellValue() : CellValue(c.serial));
        workbook.set_cell("D1", c.note);
        workbook.append_rows(rows);
        workbook.save(folder.file(c.name + ".xlsx"));
        saved_files.push_back(folder.file(c.name + ".xlsx"));
    }
    ASSERT_TRUE(libreoffice_convert(saved_files, csv_every_sheet, folder.path(), folder.file("profile")));

    for (const Saved& c : cases) {
        const CsvTable table = read_csv(folder.file(c.name + "-TempData.csv"));
        EXPECT_EQ(csv_cell(table, 1, 2), c.serial) << c.name;
        EXPECT_EQ(csv_cell(table, 1, 4), c.note) << c.name;
        EXPECT_EQ(table.size(), c.first_row - 1 + c.rows.size()) << c.name;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            for (std::size_t column = 1; column <= 4; ++column)
                expect_same_cell(csv_cell(table, c.first_row + i, column), c.rows[i][column - 1],
                                 c.name + " row " + std::to_string(c.first_row + i) + " column "
                                     + std::to_string(column));
    }
}

}  // namespace
