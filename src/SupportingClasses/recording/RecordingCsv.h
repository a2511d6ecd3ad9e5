#pragma once

#include "RecordedRows.h"
#include "TemperatureUnit.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <string>

// A recording as CSV (RFC 4180: CRLF, fields with , " CR or LF quoted and
// their quotes doubled; UTF-8 with a byte order mark, without which Excel
// reads "°C" in the local code page). One header row:
//
//   Time,Time (ISO 8601),Seconds since start,Temperature,Unit,Serial Number,Note
//
// Time, Seconds since start, Temperature and Unit are the workbook's rows;
// Time (ISO 8601) is the same second as local time with its UTC offset. The
// serial number and note fill their columns in the first record only (a
// recording without rows gets one record holding just them), so every CSV
// reader finds them by column name without them growing every row. A text
// that would begin with = + - @ tab or CR is written after a single quote, so
// a spreadsheet program never takes it for a formula.
class RecordingCsv {
public:
    // The rows recorded so far (the recording may grow meanwhile), in unit.
    RecordingCsv(const RecordedRows& recording, TemperatureUnit unit, const QString& serial_number,
                 const QString& note);

    // Hands out the text in pieces of about a megabyte, until the receiver
    // answers false; it may take the piece's contents.
    void write(const std::function<bool(std::string& piece)>& receive) const;
    std::string text() const;

private:
    const RecordedRows& recording_;
    const std::size_t row_count_;
    const TemperatureUnit unit_;
    std::string serial_number_;
    std::string note_;
};

// Hands a file's text out in pieces, as RecordingCsv::write does.
using TextPieces = std::function<void(const std::function<bool(std::string& piece)>& receive)>;

// Writes the text to a temporary file beside path and renames it over path
// once it is complete and on disk, as a workbook is saved. Throws workbook_error.
void write_text_file(const std::string& path, const TextPieces& text);
void write_csv_file(const std::string& path, const RecordingCsv& csv);

// One text field: guarded against formulas, quoted when it must be.
void append_csv_text(std::string& out, const std::string& text);
