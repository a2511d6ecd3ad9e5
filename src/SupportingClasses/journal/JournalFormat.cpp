/*
 * Packs the header, rows, alarms, notes and marks of a recording into framed bytes ready to
 * append. Each public builder writes its fields into a payload and passes it to record(). The
 * order of the fields is the format: JournalReader.cpp reads them back in the same order, so both
 * must change together. Times are stored as changes from start_us, so every record of a journal
 * must be given the start that its header holds.
 */
#include "JournalFormat.h"

#include <cmath>

using namespace framing;

namespace {

constexpr std::uint64_t longest_text_payload = 256 * 1024;
// The longest such record is an alarm: 2 bytes, two varints of up to 10 and two optional doubles
// of 9, 40 in all. A record that outgrows the limit would be refused on reading.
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

void put_sensor(QByteArray& payload, const RecordedSensor& sensor)
{
    // The flag tells a missing name from an empty one; the text follows in both cases, empty when
    // there is no name.
    payload.append(sensor.name ? '\1' : '\0');
    put_text(payload, sensor.name.value_or(QString()));
    put_fixed(payload, sensor.offset_c);
}

// A time as the change from the start, and how far the seconds since start
// (monotonic) lie from it, as a row's.
void put_time(QByteArray& payload, std::int64_t start_us, std::int64_t time_us, double seconds_since_start)
{
    // If the clock is set 3 s ahead, an alarm 2 s into the recording has a change of 5000000 and
    // stores 5000000 and 3000000; the reader subtracts to get the 2 s back.
    const std::int64_t wall_since_start_us = time_us - start_us;
    put_varint(payload, zigzag(wall_since_start_us));
    put_varint(payload, zigzag(wall_since_start_us - microseconds_of(seconds_since_start)));
}

void put_optional(QByteArray& payload, const std::optional<double>& value)
{
    payload.append(value ? '\1' : '\0');
    if (value)
        put_fixed(payload, *value);
}

}  // namespace

// A kind left out of this switch is unreadable, as frame_at() gives up on it before looking at the
// length.
std::optional<std::uint64_t> longest_journal_payload(char kind)
{
    switch (static_cast<JournalRecord>(kind)) {
    case JournalRecord::Header:
    case JournalRecord::Note:
    case JournalRecord::Failed:
    case JournalRecord::Sensor:
        return longest_text_payload;
    case JournalRecord::Row:
    case JournalRecord::Saved:
    case JournalRecord::Alarm:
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
    put_sensor(payload, header.sensor);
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
    // Written last, so that a reader can tell a row without it by the payload ending after the
    // double. Row 20000 at 2000 s takes 3 + 5 + 8 + 1 = 17 bytes of payload, 23 with kind, length
    // and checksum.
    put_varint(payload, zigzag(wall_since_start_us - microseconds_of(row.seconds_since_start())));
    return record(JournalRecord::Row, payload);
}

QByteArray sensor_record(const RecordedSensor& sensor)
{
    QByteArray payload;
    put_sensor(payload, sensor);
    return record(JournalRecord::Sensor, payload);
}

QByteArray alarm_record(std::int64_t start_us, const RecordedAlarm& alarm)
{
    const AlarmEvent& event = alarm.event;
    QByteArray payload;
    // The numeric values of edge and kind go into the file as they are, so renumbering either enum
    // would change what existing journals say.
    payload.append(static_cast<char>(event.edge));
    payload.append(static_cast<char>(event.kind));
    put_time(payload, start_us, event.time_us, alarm.seconds_since_start);
    put_optional(payload, event.reading_c);
    put_optional(payload, event.limit_c);
    return record(JournalRecord::Alarm, payload);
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
