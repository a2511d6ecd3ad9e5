#pragma once

#include "AlarmEvent.h"
#include "Framing.h"
#include "RecordedRow.h"
#include "RecordedSensor.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The bytes of a recording journal, framed as Framing.h says. The first
// record is the header; later ones are rows, notes, "saved through" marks and
// a last "writing failed" record. A write cut short by a crash leaves a last
// frame that is too short or fails its checksum; damage further in is skipped
// up to the next whole frame. The header ends with the sensor's name and
// calibration (journals before them end at the port); a sensor record holds
// them again when they change during the recording, the latest winning.
// An alarm record holds one alarm's start or end, placed as a row is.
//
// Each row stands on its own, so rows after a damaged frame keep their
// times: its number in the recording, its time as the change from the start
// time (both varints, the change zigzag coded, so a clock set back costs
// nothing extra), its °C value as the exact double, and how far its seconds
// since start (from the monotonic clock) lie from that change (zigzag; 0,
// one byte, until the wall clock is set): a row at 100 ms takes 23 bytes in
// the first hour, 25 a week in.
//
// Journals of the first release (first_journal_magic) hold headers, notes
// and rows only, a row as its time step from the row before and the °C
// double. They are still read; rows after damage in them cannot be placed
// in time and are counted lost.

struct JournalHeader {
    std::int64_t start_us = 0;
    std::optional<QString> serial_number;
    QString com_port;
    RecordedSensor sensor;
};

enum class JournalRecord : char {
    Header = 'H',
    Note = 'N',
    Row = 'R',
    Saved = 'S',
    Failed = 'F',
    Sensor = 'C',
    Alarm = 'A'
};

// The magic and the header record, followed by the note's record.
QByteArray journal_opening(const JournalHeader& header, const QString& note);
QByteArray note_record(const QString& note);
// index: the row's place in its recording, from 0.
QByteArray row_record(std::int64_t start_us, std::uint64_t index, const RecordedRow& row);
QByteArray sensor_record(const RecordedSensor& sensor);
QByteArray alarm_record(std::int64_t start_us, const RecordedAlarm& alarm);
// The first row_count rows are saved; the last of them was taken at last_saved_time_us.
QByteArray saved_record(std::int64_t start_us, std::uint64_t row_count, std::int64_t last_saved_time_us);
// Nothing after it was written: why, as the user is told.
QByteArray failure_record(const QString& reason);

// Decoding, for the reader.
constexpr char journal_magic[] = "CALDRIX-JOURNAL-2\n";
constexpr char first_journal_magic[] = "CALDRIX-JOURNAL-1\n";
constexpr std::size_t journal_magic_size = sizeof(journal_magic) - 1;
static_assert(sizeof(first_journal_magic) == sizeof(journal_magic), "a reader tells the versions apart by one read");

// No record is longer; a damaged length must not make a reader fetch more.
std::optional<std::uint64_t> longest_journal_payload(char kind);
