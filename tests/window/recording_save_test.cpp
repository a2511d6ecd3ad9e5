/*
 * Saves recordings through the shipped template and checks that the header cells and the Events
 * sheet come back as expected. Each case is written to its own workbook, then one LibreOffice run
 * turns all of them into CSV files, one for each sheet. The same expected table is compared first
 * with what XlsxReader finds in the package and then with the CSV, so an error that one reader
 * tolerates can still show in the other.
 */
#include "AlarmRecord.h"
#include "LibreOffice.h"
#include "RecordingSave.h"
#include "WorkbookFixtures.h"
#include "XlsxReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::int64_t start_us = 1'765'900'000'000'000;

// One case: what goes into the save, and last the values expected in F1 and H1 of the TempData
// sheet.
struct Saved {
    std::string name;
    RecordingLabels labels;
    std::vector<RecordedAlarm> alarms;
    TemperatureUnit unit;
    CellValue calibration_cell;
    CellValue name_cell;
};

// The cells the Events sheet should hold, row by row from its title row.
Table expected_events(const Saved& saved)
{
    Table rows;
    rows.emplace_back();
    for (const std::string& title : event_column_titles())
        rows.back().emplace_back(title);
    // The expected cells come from fill_event_cells itself, so the test shows that they survive
    // saving and reading, not that the function chose the right ones.
    for (const RecordedAlarm& alarm : saved.alarms)
        fill_event_cells(alarm, saved.unit, rows.emplace_back());
    return rows;
}

// A place outside the table counts as empty, so a short row compares equal to one with empty cells
// at its end.
std::string csv_cell(const CsvTable& table, std::size_t row, std::size_t column)
{
    return row < table.size() && column < table[row].size() ? table[row][column] : std::string();
}

// LibreOffice writes numbers with 15 significant digits and empty cells as nothing.
void expect_csv_cell(const std::string& csv, const CellValue& value, const std::string& where)
{
    if (const auto* text = std::get_if<std::string>(&value))
        EXPECT_EQ(csv, *text) << where;
    else if (const auto* number = std::get_if<double>(&value))
        EXPECT_NEAR(std::stod(csv), *number, 1e-12) << where;
    else
        EXPECT_EQ(csv, "") << where;
}

// Gives nullopt for a cell the sheet does not hold. Callers that accept a missing cell as an empty
// one add value_or(CellValue()); F1 is compared without it and so has to exist.
std::optional<CellValue> reader_cell(const std::map<std::string, XlsxReader::Cell>& cells, const std::string& reference)
{
    const auto found = cells.find(reference);
    return found == cells.end() ? std::nullopt : std::optional(found->second.value);
}

// The header row's calibration and name, and the Events sheet, as our
// reader and a real spreadsheet program read them: with alarms, a name that
// needs escaping and a reading in °F; and without any of them.
TEST(RecordingSave, HeaderCellsAndEventsSheetReadBackByTheTestReaderAndLibreOffice)
{
    // The first times are microseconds and the last numbers seconds: 12'500'000 after the start
    // goes with 12.5. The Lost alarm leaves both optional values out.
    const std::vector<RecordedAlarm> alarms = {
        {{AlarmEdge::Start, AlarmKind::High, start_us + 12'500'000, 35.0, 30.0}, 12.5},
        {{AlarmEdge::End, AlarmKind::High, start_us + 20'000'000, 29.5, 30.0}, 20.0},
        {{AlarmEdge::Start, AlarmKind::Lost, start_us + 60'000'000, std::nullopt, std::nullopt}, 60.25},
    };
    // The angle brackets and ampersand need escaping in XML, the quotes are doubled in CSV, and
    // the last letter takes two bytes in UTF-8.
    const std::string odd_name = "Ofen <&> \"2\" \u00e9";
    // Without a calibration F1 holds the text "none", while without a name H1 stays empty.
    const std::vector<Saved> cases = {
        {"alarms",
         {QStringLiteral("SN1"), QStringLiteral("bath"), {QString::fromStdString(odd_name), -0.75}},
         alarms,
         TemperatureUnit::Fahrenheit,
         -0.75,
         odd_name},
        {"plain", {std::nullopt, QString(), {}}, {}, TemperatureUnit::Celsius, std::string("none"), CellValue()},
    };
    TempFolder folder;
    std::vector<std::string> saved_files;
    for (const Saved& c : cases) {
        const TableRows rows(recording(3));
        saved_files.push_back(folder.file(c.name + ".xlsx"));
        write_to_excel_from_template(QString::fromStdString(shipped_template()), c.labels, rows,
                                     EventRows(c.alarms, c.unit), QString::fromStdString(saved_files.back()));
    }
    // Runs after all cases are saved, as one start-up converts every file; if it fails there is no
    // CSV to compare, so the test stops here.
    ASSERT_TRUE(libreoffice_convert(saved_files, csv_every_sheet, folder.path(), folder.file("profile")));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Saved& c = cases[i];
        SCOPED_TRACE(c.name);
        const Table events = expected_events(c);
        const XlsxReader saved(saved_files[i]);
        const auto header = saved.cells("TempData");
        EXPECT_EQ(reader_cell(header, "F1"), c.calibration_cell);
        EXPECT_EQ(reader_cell(header, "H1").value_or(CellValue()), c.name_cell);
        const auto event_cells = saved.cells("Events");
        std::size_t filled = 0;
        for (std::size_t row = 0; row < events.size(); ++row)
            for (std::size_t column = 0; column < events[row].size(); ++column) {
                // Indexes count from 0 and cell references from 1, so row 1, column 2 of the table
                // is C2.
                const std::string reference = column_letters(column + 1) + std::to_string(row + 1);
                const CellValue& expected = events[row][column];
                filled += !std::holds_alternative<std::monostate>(expected);
                EXPECT_EQ(reader_cell(event_cells, reference).value_or(CellValue()), expected) << reference;
            }
        // Catches cells beyond the expected ones. It also means that an empty value must have no
        // cell element at all, since the reader lists an element without a value too.
        EXPECT_EQ(event_cells.size(), filled);

        const CsvTable office_header = read_csv(folder.file(c.name + "-TempData.csv"));
        // CSV columns count from 0, so 5 is F and 7 is H.
        expect_csv_cell(csv_cell(office_header, 0, 5), c.calibration_cell, "F1");
        expect_csv_cell(csv_cell(office_header, 0, 7), c.name_cell, "H1");
        const CsvTable office_events = read_csv(folder.file(c.name + "-Events.csv"));
        // Stops before the cell comparison when rows are missing or extra; the plain case expects
        // the title row alone.
        ASSERT_EQ(office_events.size(), events.size());
        for (std::size_t row = 0; row < events.size(); ++row)
            for (std::size_t column = 0; column < events[row].size(); ++column)
                expect_csv_cell(csv_cell(office_events, row, column), events[row][column],
                                column_letters(column + 1) + std::to_string(row + 1));
    }
}

}  // namespace
