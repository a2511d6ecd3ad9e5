#include "JournalFormat.h"

#include <cmath>

using namespace framing;

namespace {

constexpr std::uint64_t longest_text_payload = 256 * 1024;
constexpr std::uint64_t longest_number_payload = 64;

QByteArray record(JournalRecord kind, const QByteArray& payload)
{
    return frame(static_cast<char>(kind), payload);
}

// A row's seconds since start are the monotonic microseconds since start
// divided by a million; rounding undoes that exactly for any recording
// shorter than centuries.
std::int64_t microseconds_of(double seconds)
{
    return std::llround(seconds * 1e6);
}

}  // namespace

std::optional<std::uint64_t> longest_journal_payload(char kind)
{
    switch (static_cast<JournalRecord>(kind)) {
    case JournalRecord::Header:
    case JournalRecord::Note:
    case JournalRecord::Failed:
        return longest_text_payload;
    case JournalRecord::Row:
    case JournalRecord::Saved:
        return longest_number_payload;
    }
    return std::nullopt;
}

QByteArray journal_opening(const JournalHeader& header, const QString& note)
{
    QByteArray payload;
    put_fixed(payload, header.start_us);
    payload.append(header.serial_number ? '\1' : '\0');
    put_text(payload, header.serial_number.value_or(QString()));
    put_text(payload, header.com_port);
    return QByteArray(journal_magic, static_cast<int>(journal_magic_size)) + record(JournalRecord::Header, payload)
        + note_record(note);
}

QByteArray note_record(const QString& note)
{
    QByteArray payload;
    put_text(payload, note);
    return record(JournalRecord::Note, payload);
}

QByteArray row_record(std::int64_t start_us, std::uint64_t index, const RecordedRow& row)
{
    const std::int64_t wall_since_start_us = row.time_us() - start_us;
    QByteArray payload;
    put_varint(payload, index);
    put_varint(payload, zigzag(wall_since_start_us));
    put_fixed(payload, row.celsius());
    put_varint(payload, zigzag(wall_since_start_us - microseconds_of(row.seconds_since_start())));
    return record(JournalRecord::Row, payload);
}

QByteArray saved_record(std::int64_t start_us, std::uint64_t row_count, std::int64_t last_saved_time_us)
{
    QByteArray payload;
    put_varint(payload, row_count);
    put_varint(payload, zigzag(last_saved_time_us - start_us));
    return record(JournalRecord::Saved, payload);
}

QByteArray failure_record(const QString& reason)
{
    QByteArray payload;
    put_text(payload, reason);
    return record(JournalRecord::Failed, payload);
}
