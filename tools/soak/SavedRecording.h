#pragma once

#include <QString>
#include <cstddef>
#include <string>

class RecordedRows;

struct SavedRecordingCheck {
    std::size_t rows_read = 0;
    std::size_t rows_differing = 0;  // missing, extra or with another value
    bool labels_differ = false;      // the serial number or the note
    std::string problem;             // the first one, for the report
};

// Reads a saved workbook back with the test reader and compares it with the
// first `rows` rows of the recording, as the window's save should have
// written them: serial number in B1, note in D1, one row per recorded
// reading from row 3 in the unit chosen at saving.
SavedRecordingCheck check_saved_recording(const QString& path, const RecordedRows& recording, std::size_t rows,
                                          bool fahrenheit, const QString& serial_number, const QString& note);
