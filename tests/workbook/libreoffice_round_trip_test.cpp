/*
 * Writes workbooks through TemplateWorkbook, lets LibreOffice convert them and compares the result
 * with what went in. The first test converts to CSV and checks cell by cell; the second converts
 * back to xlsx and checks the points cached in the chart. Both save every case before one
 * conversion call, then loop over the same cases again and find each output by its case name. A
 * case name must therefore be unique within its test and fit for a file name, and the temporary
 * folder must last through both loops.
 */
#include "LibreOffice.h"
#include "TemplateWorkbook.h"
#include "WorkbookFixtures.h"
#include "XlsxReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// One workbook to write and the values expected back. first_row is the one-based sheet row of the
// first appended row, which depends on how many rows the template already fills: 3 under the
// shipped two-row header, 4 under the plain three-row sheet.
struct Saved {
    std::string name;
    std::string template_path;
    std::string serial;
    std::string note;
    Table rows;
    std::size_t first_row;
    // Indices into rows at which a new stretch begins after a gap; cases without gaps leave it
    // out.
    std::vector<std::size_t> stretch_starts = {};
};

std::string csv_cell(const CsvTable& table, std::size_t row, std::size_t column)
{
    // Positions count from 1, as in the sheet. One past the table or past a short row reads as
    // empty text, so a cell that CSV leaves out compares equal to an empty one.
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
    // The value must be text or a number here: for an empty CellValue std::get throws.
    const double number = std::get<double>(value);
    // A numeric cell cannot hold these values, so they are expected as words and compared exactly.
    if (!std::isfinite(number)) {
        EXPECT_EQ(csv, std::isnan(number) ? "nan" : (number > 0 ? "inf" : "-inf")) << where;
        return;
    }
    double read = 0;
    const auto result = std::from_chars(csv.data(), csv.data() + csv.size(), read);
    // The whole field must parse, so an empty field or a number with trailing characters fails.
    // ASSERT leaves only this function, and the caller goes on to the next cell.
    ASSERT_TRUE(result.ec == std::errc() && result.ptr == csv.data() + csv.size()) << where << ": " << csv;
    // Rounding to 15 digits moves a number by at most 5e-15 of its size, which this tolerance
    // covers. It grows with the number above 1 and stays fixed below: 250 allows 2.5e-12, 0.5
    // allows 1e-14.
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
    // Markup characters, a control character that XML 1.0 cannot hold, a four-byte character, and
    // text that looks like a workbook escape and would turn into "A" if it were written as it
    // stands.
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
        {"gaps", shipped_template(), "SN", "", recording(12), 3, {4, 5}},
    };
    std::vector<std::string> saved_files;
    for (const Saved& c : cases) {
        TableRows rows(c.rows, std::nullopt, c.stretch_starts);
        TemplateWorkbook workbook = TemplateWorkbook::open(c.template_path);
        workbook.select_sheet("TempData");
        // No serial is passed as an empty value, not as empty text; in CSV both read back as an
        // empty field.
        workbook.set_cell("B1", c.serial.empty() ? CellValue() : CellValue(c.serial));
        workbook.set_cell("D1", c.note);
        workbook.append_rows(rows);
        workbook.save(folder.file(c.name + ".xlsx"));
        saved_files.push_back(folder.file(c.name + ".xlsx"));
    }
    // The converted files are named after workbook and sheet, so celsius.xlsx gives the
    // celsius-TempData.csv read below.
    ASSERT_TRUE(libreoffice_convert(saved_files, csv_every_sheet, folder.path(), folder.file("profile")));

    for (const Saved& c : cases) {
        const CsvTable table = read_csv(folder.file(c.name + "-TempData.csv"));
        EXPECT_EQ(csv_cell(table, 1, 2), c.serial) << c.name;
        EXPECT_EQ(csv_cell(table, 1, 4), c.note) << c.name;
        // The count also shows rows too many: "gaps" has 12 rows from row 3 on, so 2 + 12 = 14
        // lines, with no line for either gap.
        EXPECT_EQ(table.size(), c.first_row - 1 + c.rows.size()) << c.name;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            for (std::size_t column = 1; column <= 4; ++column)
                expect_same_cell(csv_cell(table, c.first_row + i, column), c.rows[i][column - 1],
                                 c.name + " row " + std::to_string(c.first_row + i) + " column "
                                     + std::to_string(column));
    }
}

// What LibreOffice reads of the chart, as it writes it back: a blank point
// at each gap (its cache holds no value there) and a marker on a lone point.
TEST(LibreOfficeRoundTrip, ChartHasABlankPointAtEachGapAndMarksALonePoint)
{
    struct Case {
        std::string name;
        std::size_t rows;
        std::vector<std::size_t> stretch_starts;
        std::size_t points;  // rows and blanks
        // Positions in the charted series, not row indices. In "gaps" rows 0-3 are points 0-3, the
        // first blank is 4, the lone row 4 becomes point 5, the second blank is 6, and rows 5-11
        // become points 7-13.
        std::vector<std::size_t> blanks;
        std::vector<std::size_t> marked;
    };
    // Rows 0-3, a gap, row 4 alone, a gap, rows 5-11.
    const std::vector<Case> cases = {
        {"gaps", 12, {4, 5}, 14, {4, 6}, {5}},
        {"one-row", 1, {}, 1, {}, {0}},
    };
    TempFolder folder;
    std::vector<std::string> saved_files;
    for (const Case& c : cases) {
        TableRows rows(recording(c.rows), std::nullopt, c.stretch_starts);
        TemplateWorkbook workbook = TemplateWorkbook::open(shipped_template());
        workbook.select_sheet("TempData");
        workbook.append_rows(rows);
        workbook.save(folder.file(c.name + ".xlsx"));
        saved_files.push_back(folder.file(c.name + ".xlsx"));
    }
    // The converted files keep the names of the saved ones, so they need a folder of their own.
    const std::string out = folder.file("libreoffice");
    ASSERT_TRUE(libreoffice_convert(saved_files, "xlsx", out, folder.file("profile")));

    for (const Case& c : cases) {
        const auto series = XlsxReader(out + "/" + c.name + ".xlsx").chart_series();
        ASSERT_EQ(series.size(), 1u) << c.name;
        EXPECT_EQ(series[0].marked_points, c.marked) << c.name;
        // A blank counts towards the length of the series but has no cached point: "gaps" expects
        // a count of 14 and 12 points.
        std::vector<std::size_t> with_value;
        for (std::size_t point = 0; point < c.points; ++point)
            if (std::find(c.blanks.begin(), c.blanks.end(), point) == c.blanks.end())
                with_value.push_back(point);
        ASSERT_EQ(series[0].cached.size(), 2u) << c.name << ": x and y";
        for (const auto& cached : series[0].cached) {
            EXPECT_EQ(cached.count, c.points) << c.name;
            EXPECT_EQ(cached.points, with_value) << c.name;
        }
    }
}

}  // namespace
