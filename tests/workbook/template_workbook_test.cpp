/*
 * Saves workbooks from the shipped template or from small hand-written sheets and reads them back
 * to check cells, row placement, chart ranges and the parts that must not change. The sequence is
 * to open a template, select a sheet, set cells or append rows, and save; XlsxReader then parses
 * the new file from scratch. save_recording runs that sequence for the common case, and rows_from
 * turns a sheet back into a Table to compare with the one that went in. Row sources are read
 * during save, so they are declared where they outlive it.
 */
#include "TemplateWorkbook.h"
#include "WorkbookFixtures.h"
#include "XlsxReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A cell of another type gives a marker text, so the comparison fails with a readable message
// where std::get would throw.
std::string text_of(const XlsxReader::Cell& cell)
{
    const auto* text = std::get_if<std::string>(&cell.value);
    return text ? *text : "<not text>";
}

// Saves the shipped template with a serial number, a note and the rows.
SaveReport save_recording(const std::string& target, const Table& rows, const CellValue& serial = std::string("SN-1"),
                          const CellValue& note = std::string("bench 4"))
{
    // Must stay alive until save returns, as the rows are fetched during save.
    TableRows source(rows);
    TemplateWorkbook workbook = TemplateWorkbook::open(shipped_template());
    workbook.select_sheet("TempData");
    workbook.set_cell("B1", serial);
    workbook.set_cell("D1", note);
    workbook.append_rows(source);
    return workbook.save(target);
}

// The rows from first_row down, as read back.
Table rows_from(const XlsxReader& reader, const std::string& sheet, std::size_t first_row)
{
    Table rows;
    reader.for_each_row(sheet, [&](std::size_t row, const XlsxReader::Row& cells) {
        if (row < first_row)
            return;
        // With first_row 3 and two rows collected, the next must be row 5; a skipped or repeated
        // row number shows here.
        EXPECT_EQ(row, first_row + rows.size()) << "rows must follow each other";
        std::vector<CellValue> values;
        for (const auto& [column, cell] : cells) {
            // Columns count from 1 and arrive in ascending order. Growing to the current column
            // fills skipped ones with empty values: cells in A and D alone give four values, the
            // middle two empty.
            values.resize(column);
            values[column - 1] = cell.value;
        }
        rows.push_back(values);
    });
    return rows;
}

TEST(TemplateWorkbook, SavesSerialNoteAndRowsBelowTheHeader)
{
    TempFolder folder;
    const Table rows = recording(250, "\u00b0F");
    const SaveReport report = save_recording(folder.file("saved.xlsx"), rows);
    EXPECT_EQ(report.rows_written, 250u);
    EXPECT_TRUE(report.added_sheets.empty());

    const XlsxReader reader(folder.file("saved.xlsx"));
    EXPECT_EQ(reader.sheet_names(), (std::vector<std::string>{"TempData", "Events"}));
    const auto cells = reader.cells("TempData");
    EXPECT_EQ(text_of(cells.at("A1")), "Serial Number:");
    EXPECT_EQ(text_of(cells.at("B1")), "SN-1");
    EXPECT_EQ(text_of(cells.at("C1")), "Note:");
    EXPECT_EQ(text_of(cells.at("D1")), "bench 4");
    EXPECT_EQ(text_of(cells.at("B2")), "Seconds since start");
    EXPECT_EQ(rows_from(reader, "TempData", 3), rows);
    // Two header rows and 250 recorded ones end at row 252; column G comes from the label in G1.
    EXPECT_EQ(reader.dimension("TempData"), "A1:G252");
    // Appended cells take their column's number format.
    EXPECT_EQ(cells.at("B3").style, "2");
    EXPECT_EQ(cells.at("C252").style, "3");
    EXPECT_EQ(cells.at("A3").style, "");
}

TEST(TemplateWorkbook, EmptyRecordingKeepsTheTemplateRowsAndAnEmptyChart)
{
    TempFolder folder;
    // The two empty inputs differ: std::monostate leaves no cell in B1, while an empty string
    // writes a cell with empty text in D1.
    const SaveReport report = save_recording(folder.file("empty.xlsx"), {}, std::monostate{}, std::string());
    EXPECT_EQ(report.rows_written, 0u);

    const XlsxReader reader(folder.file("empty.xlsx"));
    const auto cells = reader.cells("TempData");
    EXPECT_EQ(cells.count("B1"), 0u) << "no serial number leaves B1 empty";
    EXPECT_EQ(text_of(cells.at("D1")), "");
    // References run column by column, so G1, the label furthest to the right, comes last although
    // row 2 holds cells too.
    EXPECT_EQ(cells.rbegin()->first, "G1");
    EXPECT_EQ(reader.dimension("TempData"), "A1:G2");
    // A chart range cannot have zero rows, so it stays on the single row 3 as in the template.
    EXPECT_EQ(reader.chart_formulas(), (std::vector<std::string>{"TempData!$B$3:$B$3", "TempData!$C$3:$C$3"}));
}

TEST(TemplateWorkbook, ChartEndsAtTheLastRowAndEverythingElseIsTheTemplatesByteForByte)
{
    TempFolder folder;
    save_recording(folder.file("saved.xlsx"), recording(300));
    const XlsxReader saved(folder.file("saved.xlsx"));
    const XlsxReader original(shipped_template());

    EXPECT_EQ(saved.chart_formulas(), (std::vector<std::string>{"TempData!$B$3:$B$302", "TempData!$C$3:$C$302"}));
    // The expected chart is the template's own with the two range ends replaced, $B$3:$B$3
    // becoming $B$3:$B$302 for 300 rows. Comparing the whole part then shows any other change to
    // it.
    std::string expected_chart = original.entry("xl/charts/chart1.xml");
    for (const char* column : {"B", "C"}) {
        const std::string placeholder = std::string("$") + column + "$3:$" + column + "$3";
        expected_chart.replace(expected_chart.find(placeholder), placeholder.size(),
                               std::string("$") + column + "$3:$" + column + "$302");
    }
    EXPECT_EQ(saved.entry("xl/charts/chart1.xml"), expected_chart);

    EXPECT_EQ(saved.entry_names(), original.entry_names());
    for (const std::string& name : original.entry_names()) {
        // The sheet receives the rows and the chart its new ranges; every other entry must match
        // the template.
        if (name == "xl/worksheets/sheet1.xml" || name == "xl/charts/chart1.xml")
            continue;
        EXPECT_EQ(saved.entry(name), original.entry(name)) << name;
        // Same compressed bytes: copied, not compressed again.
        EXPECT_EQ(saved.entry_info(name).compressed_size, original.entry_info(name).compressed_size) << name;
        EXPECT_EQ(saved.entry_info(name).crc, original.entry_info(name).crc) << name;
    }
}

// sheet_data is the row markup of the template's sheet, and first_appended_row the one-based row
// where the first of the appended rows must land.
struct LastRowCase {
    const char* what;
    std::string sheet_data;
    std::size_t first_appended_row;
};

TEST(TemplateWorkbook, RowsGoBelowTheLastRowThatHoldsACell)
{
    // The last row with a cell decides, and cells set before saving count: B1 and D1 make row 1
    // used even on an empty sheet, so rows start at 2. Rows 3 and 7 of the fourth case have a
    // height but no cells, so rows start at 3, right below A2. Rows without a position are counted
    // in order, so two of them also give 3.
    const LastRowCase cases[] = {
        {"empty sheet (B1 and D1 fill row 1)", "", 2},
        {"only row 1", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c></row>)", 2},
        {"rows 1 to 3", R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="3"><c r="C3"><v>3</v></c></row>)", 4},
        {"formatted rows below the cells",
         R"(<row r="2"><c r="A2"><v>1</v></c></row><row r="3" ht="30" customHeight="1"/><row r="7" ht="30" customHeight="1"/>)",
         3},
        {"rows and cells without positions", R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>)",
         3},
    };
    for (const LastRowCase& c : cases) {
        TempFolder folder;
        write_plain_workbook(folder.file("template.xlsx"), worksheet(c.sheet_data));
        TableRows rows(recording(5));
        TemplateWorkbook workbook = TemplateWorkbook::open(folder.file("template.xlsx"));
        workbook.select_sheet("TempData");
        workbook.set_cell("B1", std::string("serial"));
        workbook.set_cell("D1", std::string("note"));
        workbook.append_rows(rows);
        workbook.save(folder.file("saved.xlsx"));

        const XlsxReader reader(folder.file("saved.xlsx"));
        // Five rows are appended, so a start at row 4 ends at row 8.
        const std::size_t last = c.first_appended_row + 4;
        EXPECT_EQ(rows_from(reader, "TempData", c.first_appended_row), recording(5)) << c.what;
        EXPECT_EQ(reader.dimension("TempData"), "A1:D" + std::to_string(last)) << c.what;
        const std::string xml = reader.entry("xl/worksheets/sheet1.xml");
        for (std::size_t row = 1; row <= last; ++row) {
            // The closing quote keeps row 1 from matching row 10. The first and last match are the
            // same position when the row is written once; for an absent row both searches give
            // npos, which passes as well.
            const std::string tag = "<row r=\"" + std::to_string(row) + "\"";
            EXPECT_EQ(xml.find(tag), xml.rfind(tag)) << c.what << ": row " << row << " written twice";
        }
        const auto cells = reader.cells("TempData");
        EXPECT_EQ(text_of(cells.at("B1")), "serial") << c.what;
    }
}

TEST(TemplateWorkbook, CellsJoinTheirRowInColumnOrderAndKeepTheirStyle)
{
    TempFolder folder;
    write_plain_workbook(folder.file("template.xlsx"),
                         worksheet(R"(<row r="1" spans="1:5"><c r="A1"><v>1</v></c><c r="C1"><v>3</v></c>)"
                                   R"(<c r="D1" s="7"><v>4</v></c><c r="E1"><v>5</v></c></row>)"
                                   R"(<row r="4"><c r="A4"><v>4</v></c></row>)"));
    TemplateWorkbook workbook = TemplateWorkbook::open(folder.file("template.xlsx"));
    workbook.select_sheet("TempData");
    // The calls cover four situations: B1 goes between existing cells, D1 replaces a value but
    // keeps style 7, B2 needs a new row between rows 1 and 4, and E1 is emptied.
    workbook.set_cell("B1", std::string("two"));
    workbook.set_cell("D1", std::string("four"));
    workbook.set_cell("B2", 2.5);
    workbook.set_cell("E1", std::monostate{});
    workbook.save(folder.file("saved.xlsx"));

    const XlsxReader reader(folder.file("saved.xlsx"));
    const std::string xml = reader.entry("xl/worksheets/sheet1.xml");
    // The checks below run on the raw XML because the order of cells and rows in the file matters:
    // the format wants both ascending.
    const auto position = [&](const char* text) { return xml.find(text); };
    EXPECT_LT(position("r=\"A1\""), position("r=\"B1\""));
    EXPECT_LT(position("r=\"B1\""), position("r=\"C1\""));
    EXPECT_LT(position("r=\"C1\""), position("r=\"D1\""));
    EXPECT_LT(position("<row r=\"1\""), position("<row r=\"2\""));
    EXPECT_LT(position("<row r=\"2\""), position("<row r=\"4\""));
    EXPECT_EQ(position("spans="), std::string::npos) << "a stale spans hint is dropped";

    const auto cells = reader.cells("TempData");
    EXPECT_EQ(text_of(cells.at("B1")), "two");
    EXPECT_EQ(text_of(cells.at("D1")), "four");
    EXPECT_EQ(cells.at("D1").style, "7");
    EXPECT_EQ(std::get<double>(cells.at("B2").value), 2.5);
    EXPECT_EQ(cells.count("E1"), 0u);
    // E1 was the only cell in column E, so removing it also narrows the used range to D.
    EXPECT_EQ(reader.dimension("TempData"), "A1:D4");
}

TEST(TemplateWorkbook, TextsOfAnyKindReadBackAsTheyWere)
{
    // Each text can be damaged in its own way: markup characters end the text early, control
    // characters are not allowed in XML 1.0, "_x0041_" would decode to "A", parsers turn a bare
    // carriage return and line feed into one line feed, outer spaces may be trimmed unless marked
    // as preserved, and "nan" must stay the text it is.
    const std::string texts[] = {"< & > \" '",
                                 "bell \x07 and escape \x1b",
                                 "\xF0\x9F\x8C\xA1\xEF\xB8\x8F emoji",
                                 "_x0041_ stays literal",
                                 "line\r\nbreaks\nand\ttab",
                                 "  spaces around  ",
                                 "nan",
                                 ""};
    Table rows;
    // The text stands in the first and last column, with numbers between, so both ends of a row
    // are tested.
    for (const std::string& text : texts)
        rows.push_back({text, 1.0, 2.0, text});
    TempFolder folder;
    // Joining three texts puts control characters, an emoji and the escape look-alike into one
    // cell.
    save_recording(folder.file("texts.xlsx"), rows, texts[0], texts[1] + texts[2] + texts[3]);

    const XlsxReader reader(folder.file("texts.xlsx"));
    const auto cells = reader.cells("TempData");
    EXPECT_EQ(text_of(cells.at("B1")), texts[0]);
    EXPECT_EQ(text_of(cells.at("D1")), texts[1] + texts[2] + texts[3]);
    EXPECT_EQ(rows_from(reader, "TempData", 3), rows);
}

TEST(TemplateWorkbook, MalformedUtf8ReadsBackReplacedInEveryKindOfCell)
{
    // A cut sequence, a byte that never begins one, an encoded surrogate.
    const std::string malformed = "23\xC3 \xFF \xED\xA0\x80";
    // C3 expects a continuation byte but meets a space, which gives one replacement, and FF gives
    // one. After ED only 80 to 9F may follow, so A0 does not continue it and ED, A0 and 80 are
    // replaced one by one, which gives three.
    const std::string replaced = "23\uFFFD \uFFFD \uFFFD\uFFFD\uFFFD";
    TempFolder folder;
    save_recording(folder.file("malformed.xlsx"), {{malformed, 1.0, 2.0, malformed}}, malformed, malformed);

    const auto cells = XlsxReader(folder.file("malformed.xlsx")).cells("TempData");
    // B1 and D1 are set as single cells, A3 and D3 come from an appended row, so both ways of
    // writing text are covered.
    for (const char* cell : {"B1", "D1", "A3", "D3"})
        EXPECT_EQ(text_of(cells.at(cell)), replaced) << cell;
}

TEST(TemplateWorkbook, TemperaturesThatAreNotFiniteAreWrittenAsText)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The last row is an ordinary negative number, to show that only values that are not finite
    // become text.
    const Table rows = {{std::string("t"), 0.0, std::nan(""), std::string("\u00b0C")},
                        {std::string("t"), 1.0, inf, std::string("\u00b0C")},
                        {std::string("t"), 2.0, -inf, std::string("\u00b0C")},
                        {std::string("t"), 3.0, -40.0, std::string("\u00b0C")}};
    TempFolder folder;
    save_recording(folder.file("odd.xlsx"), rows);

    const auto cells = XlsxReader(folder.file("odd.xlsx")).cells("TempData");
    EXPECT_EQ(text_of(cells.at("C3")), "nan");
    EXPECT_EQ(text_of(cells.at("C4")), "inf");
    EXPECT_EQ(text_of(cells.at("C5")), "-inf");
    EXPECT_EQ(std::get<double>(cells.at("C6").value), -40.0);
    // Row 5 holds the negative infinity; the number beside it stays numeric.
    EXPECT_EQ(std::get<double>(cells.at("B5").value), 2.0);
}

TEST(TemplateWorkbook, ValueAxisTakesTheRowsTidyBoundsAndTitleAndKeepsGaps)
{
    const XlsxReader original(shipped_template());
    ASSERT_EQ(original.chart_value_axes().size(), 1u);
    EXPECT_EQ(original.chart_value_axes()[0].title, "Temperature");
    // Without a minimum the spreadsheet program scales the axis itself.
    EXPECT_FALSE(original.chart_value_axes()[0].min);

    // Sources of one sheet: the range holds both, the title is the first one's.
    const Table cool = {{std::string("t"), 0.0, 20.1, std::string("\u00b0C")}};
    const Table warm = {{std::string("t"), 1.0, 24.8, std::string("\u00b0C")}};
    // The two axes join to a range from 20.1 to 24.8, which is widened to the tidy bounds 20 and
    // 25 expected below.
    TableRows first(cool, temperature_axis(cool));
    // A source without an axis adds rows to the chart but has no say in the bounds or the title.
    TableRows without_axis(recording(2));
    // Its range is a single reading, with equal ends, and its title must lose to that of the first
    // source.
    TableRows second(warm, ValueAxis{ValueRange{24.8, 24.8}, "ignored"});
    TemplateWorkbook workbook = TemplateWorkbook::open(shipped_template());
    workbook.select_sheet("TempData");
    workbook.append_rows(first);
    workbook.append_rows(without_axis);
    workbook.append_rows(second);
    TempFolder folder;
    workbook.save(folder.file("axis.xlsx"));

    const XlsxReader saved(folder.file("axis.xlsx"));
    const auto axes = saved.chart_value_axes();
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(axes[0].min, 20.0);
    EXPECT_EQ(axes[0].max, 25.0);
    EXPECT_EQ(axes[0].title, "Temperature (\u00b0C)");
    EXPECT_EQ(saved.chart_blanks(), std::vector<std::string>{"gap"});
    // The sources bring 1 + 2 + 1 rows, so the chart covers rows 3 to 6 in one unbroken range: a
    // new source alone does not start a new stretch.
    EXPECT_EQ(saved.chart_formulas(), (std::vector<std::string>{"TempData!$B$3:$B$6", "TempData!$C$3:$C$6"}));

    // No rows charted: the template's axis stays.
    save_recording(folder.file("empty.xlsx"), {});
    EXPECT_EQ(XlsxReader(folder.file("empty.xlsx")).entry("xl/charts/chart1.xml"),
              original.entry("xl/charts/chart1.xml"));
}

// Where the sensor was away the chart's line breaks at a blank point taken
// from a cell no one uses, and a lone reading gets a marker; the sheet holds
// exactly the recorded rows.
TEST(TemplateWorkbook, ChartBreaksWhereTheSensorWasAwayWithoutARowForTheGap)
{
    // formulas holds the x range and then the y range. marked counts points of the series, blanks
    // included, so it can be ahead of the row index.
    struct Case {
        const char* name;
        std::size_t rows;
        std::vector<std::size_t> stretch_starts;
        std::vector<std::string> formulas;
        std::vector<std::size_t> marked;
    };
    // In "gaps" the starts 8 and 9 split 20 rows into indices 0-7, 8 and 9-19, which are sheet
    // rows 3-10, 11 and 12-22. The blank cell H1048576 stands between them in the range. The lone
    // reading has index 8 but is point 9, as one blank comes before it.
    const Case cases[] = {
        {"gaps",
         20,
         {8, 9},
         {"(TempData!$B$3:$B$10,TempData!$H$1048576,TempData!$B$11:$B$11,TempData!$H$1048576,TempData!$B$12:$B$22)",
          "(TempData!$C$3:$C$10,TempData!$H$1048576,TempData!$C$11:$C$11,TempData!$H$1048576,TempData!$C$12:$C$22)"},
         {9}},
        {"one-row", 1, {}, {"TempData!$B$3:$B$3", "TempData!$C$3:$C$3"}, {0}},
        {"no-gap", 20, {}, {"TempData!$B$3:$B$22", "TempData!$C$3:$C$22"}, {}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const Table table = recording(c.rows);
        TableRows rows(table, temperature_axis(table), c.stretch_starts);
        TemplateWorkbook workbook = TemplateWorkbook::open(shipped_template());
        workbook.select_sheet("TempData");
        workbook.append_rows(rows);
        workbook.save(folder.file(std::string(c.name) + ".xlsx"));

        const XlsxReader saved(folder.file(std::string(c.name) + ".xlsx"));
        EXPECT_EQ(rows_from(saved, "TempData", 3), table) << c.name;
        // The range still ends at column G and the last recorded row, so the cell that the chart
        // uses as a blank is not written to the sheet.
        EXPECT_EQ(saved.dimension("TempData"), "A1:G" + std::to_string(2 + c.rows)) << c.name;
        const auto series = saved.chart_series();
        ASSERT_EQ(series.size(), 1u) << c.name;
        EXPECT_EQ(series[0].formulas, c.formulas) << c.name;
        EXPECT_EQ(series[0].marked_points, c.marked) << c.name;
        EXPECT_EQ(saved.chart_blanks(), std::vector<std::string>{"gap"}) << c.name;
    }
}

TEST(TemplateWorkbook, EachSaveIsAnIndependentCopyOfTheTemplate)
{
    TempFolder folder;
    const std::string template_before = file_bytes(shipped_template());
    // Both sources are read again by the second save, so they must outlive both calls.
    TableRows first_rows(recording(3));
    TableRows more_rows(recording(2, "\u00b0F"));
    TemplateWorkbook workbook = TemplateWorkbook::open(shipped_template());
    workbook.select_sheet("TempData");
    workbook.set_cell("B1", std::string("SN-A"));
    workbook.append_rows(first_rows);
    workbook.append_rows(more_rows);
    workbook.save(folder.file("a.xlsx"));
    // Saving does not use up the workbook: the second file must have the same cells and rows.
    // Equal bytes also rule out anything that varies from save to save, such as a time stamp.
    workbook.save(folder.file("a-again.xlsx"));
    save_recording(folder.file("b.xlsx"), recording(7), std::string("SN-B"));

    EXPECT_EQ(file_bytes(folder.file("a.xlsx")), file_bytes(folder.file("a-again.xlsx")));
    // Sources follow each other in the order they were appended, three rows and then two.
    Table expected_a = recording(3);
    for (const auto& row : recording(2, "\u00b0F"))
        expected_a.push_back(row);
    EXPECT_EQ(rows_from(XlsxReader(folder.file("a.xlsx")), "TempData", 3), expected_a);
    const XlsxReader b(folder.file("b.xlsx"));
    EXPECT_EQ(rows_from(b, "TempData", 3), recording(7));
    EXPECT_EQ(text_of(b.cells("TempData").at("B1")), "SN-B");
    // The template is only read, so its bytes are the same after three saves through it.
    EXPECT_EQ(file_bytes(shipped_template()), template_before);
}

}  // namespace
