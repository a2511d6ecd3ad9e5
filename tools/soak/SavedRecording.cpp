/*
 * Compares a saved workbook cell by cell with the recording it came from. Each sheet row is mapped
 * to a recorded row by its number, checked against the values computed for that row and ticked off
 * in a list; rows never ticked are then counted as missing. The recording must hold at least the
 * given number of rows, and may hold more.
 */
#include "SavedRecording.h"

#include "RecordedRows.h"
#include "XlsxReader.h"

#include <exception>
#include <vector>

namespace {

// The template holds its labels in rows 1 and 2.
constexpr std::size_t first_row = 3;

std::vector<CellValue> expected_row(const RecordedRow& row, bool fahrenheit)
{
    return {row.time_text().toStdString(), row.seconds_since_start(), fahrenheit ? row.fahrenheit() : row.celsius(),
            std::string(fahrenheit ? "\u00b0F" : "\u00b0C")};
}

}  // namespace

SavedRecordingCheck check_saved_recording(const QString& path, const RecordedRows& recording, std::size_t rows,
                                          bool fahrenheit, const QString& serial_number, const QString& note)
{
    SavedRecordingCheck check;
    // Counts every difference but keeps the text of the first one only.
    const auto differs = [&check](const std::string& what) {
        ++check.rows_differing;
        if (check.problem.empty())
            check.problem = what;
    };
    try {
        const XlsxReader saved(path.toStdString());
        std::vector<bool> seen(rows, false);
        saved.for_each_row("TempData", [&](std::size_t number, const XlsxReader::Row& cells) {
            if (number == 1) {
                // The cells are looked for before they are read, because at throws for an absent
                // one and the catch below would then report the whole workbook as unreadable.
                if (cells.count(2) == 0 || cells.at(2).value != CellValue(serial_number.toStdString())
                    || cells.count(4) == 0 || cells.at(4).value != CellValue(note.toStdString())) {
                    check.labels_differ = true;
                    check.problem = "B1 or D1 differs";
                }
                return;
            }
            if (number < first_row)
                return;
            ++check.rows_read;
            // Sheet row 3 is recorded row 0, so with 10 rows expected, sheet row 13 gives index 10
            // and is one too many.
            const std::size_t index = number - first_row;
            if (index >= rows) {
                differs("a row past the recording: " + std::to_string(number));
                return;
            }
            seen[index] = true;
            const std::vector<CellValue> expected = expected_row(recording[index], fahrenheit);
            for (std::size_t column = 1; column <= expected.size(); ++column) {
                const auto cell = cells.find(column);
                if (cell == cells.end() || cell->second.value != expected[column - 1]) {
                    differs("row " + std::to_string(number) + " column " + std::to_string(column) + " differs");
                    // Leaves at the first differing cell, so a row with several wrong cells counts
                    // once.
                    return;
                }
            }
        });
        for (std::size_t index = 0; index < rows; ++index)
            if (!seen[index])
                differs("row " + std::to_string(index + first_row) + " missing");
    } catch (const std::exception& error) {
        // Replaces what was counted before the failure: no row of a workbook that cannot be read
        // to its end counts as matching.
        check.rows_differing = rows;
        check.problem = std::string("unreadable: ") + error.what();
    }
    return check;
}
