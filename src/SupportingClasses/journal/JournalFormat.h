#pragma once

#include "RecordedRow.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The bytes of a recording journal. After a fixed magic come framed records:
// a kind byte, the payload's length (varint), the payload and a CRC-32 of
// the three. The first record is the header; later ones are rows, notes,
// "saved through" marks and a last "writing failed" record. A write cut
// short by a crash leaves a last frame that is too short or fails its
// checksum; damage further in is skipped up to the next whole frame.
//
// Each row stands on its own, so rows after a damaged frame keep their
// times: its number in the recording and its time as the change from the
// start time (both varints, the change zigzag coded, so a clock set back
// costs nothing extra), and its °C value as the exact double: a row at
// 100 ms takes 22 bytes in the first hour, 24 a week in. Its seconds since start are not stored:
// they are made from its time and the start time, as the recording made them.

struct JournalHeader {
    std::int64_t start_us = 0;
    std::optional<QString> serial_number;
    QString com_port;
};

enum class JournalRecord : char { Header = 'H', Note = 'N', Row = 'R', Saved = 'S', Failed = 'F' };

// The magic and the header record, followed by the note's record.
QByteArray journal_opening(const JournalHeader& header, const QString& note);
QByteArray note_record(const QString& note);
// index: the row's place in its recording, from 0.
QByteArray row_record(std::int64_t start_us, std::uint64_t index, const RecordedRow& row);
// The first row_count rows are saved; the last of them was taken at last_saved_time_us.
QByteArray saved_record(std::int64_t start_us, std::uint64_t row_count, std::int64_t last_saved_time_us);
// Nothing after it was written: why, as the user is told.
QByteArray failure_record(const QString& reason);

std::uint32_t crc32_of(const char* bytes, std::size_t size);

// Decoding, for the reader.
constexpr char journal_magic[] = "CALDRIX-JOURNAL-2\n";
constexpr std::size_t journal_magic_size = sizeof(journal_magic) - 1;

// Reads from a byte range; every read fails once the range runs out.
class RecordCursor {
public:
    RecordCursor(const char* begin, const char* end)
        : at_(begin)
        , end_(end)
    {
    }

    bool varint(std::uint64_t& value);
    bool fixed_int64(std::int64_t& value);
    bool fixed_double(double& value);
    bool fixed_uint32(std::uint32_t& value);
    bool byte(char& value);
    bool text(QString& value);
    // The time start_us + a zigzag change; false when it leaves the range of a time.
    bool time_after(std::int64_t start_us, std::int64_t& time_us);
    const char* position() const { return at_; }

private:
    bool take(void* into, std::size_t size);

    const char* at_;
    const char* end_;
};

struct RecordFrame {
    JournalRecord kind;
    RecordCursor payload;
    std::size_t size;  // of the whole frame
};

// The whole frame at the start of [begin, end) with a good checksum, or
// nothing. needed is set to the bytes such a frame would take, so a reader
// holding less can fetch more and ask again.
std::optional<RecordFrame> frame_at(const char* begin, const char* end, std::size_t& needed);
