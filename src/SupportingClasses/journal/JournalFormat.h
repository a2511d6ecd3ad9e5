#pragma once

#include "RecordedRow.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The bytes of a recording journal. After a fixed magic come framed records:
// a kind byte, the payload's length (varint), the payload and a CRC-32 of
// the three. The first record is the header; later ones are rows and notes.
// A write cut short by a crash leaves a last frame that is too short or
// fails its checksum; a reader stops there and keeps everything before it.
//
// A row holds its time as the change from the row before (zigzag varint, so
// a clock set back costs nothing extra) and its °C value as the exact
// double: 17 bytes for a row at 100 ms. Its seconds since start are not
// stored: they are made from its time and the start time, as the recording
// made them.

struct JournalHeader {
    std::int64_t start_us = 0;
    std::optional<QString> serial_number;
    QString com_port;
};

struct JournalContents {
    JournalHeader header;
    QString note;  // the latest
    std::vector<RecordedRow> rows;
    bool torn_tail = false;  // bytes after the last whole record were dropped
};

// The magic and the header record, followed by the note's record.
QByteArray journal_opening(const JournalHeader& header, const QString& note);
QByteArray note_record(const QString& note);
// previous_time_us: the time of the row before, or the start time for the first.
QByteArray row_record(std::int64_t previous_time_us, const RecordedRow& row);

// Nothing when the bytes do not begin with the magic and a whole header.
std::optional<JournalContents> read_journal(const QByteArray& bytes);

std::uint32_t crc32_of(const char* bytes, std::size_t size);
