#include "JournalBytes.h"
#include "JournalFormat.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <limits>

namespace {

constexpr std::int64_t start_us = 1'615'000'000'123'456;
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

JournalHeader header(std::int64_t start = start_us)
{
    return JournalHeader{start, QStringLiteral("SN<1>\u00e9"), QStringLiteral("/dev/ttyACM0"), {}};
}

RecordedRow row_at(std::int64_t time_us, double celsius)
{
    return RecordedRow(time_us, seconds_between_us(start_us, time_us), celsius);
}

// Rows at 100 ms, with a clock set back once and values a text cannot hold exactly.
std::vector<RecordedRow> sample_rows()
{
    return {row_at(start_us + 100'001, 21.3), row_at(start_us + 200'017, -0.1), row_at(start_us + 150'000, 1.0 / 3.0),
            row_at(start_us + 3'600'000'000, std::numeric_limits<double>::infinity()),
            row_at(start_us + 3'600'100'000, -40.0)};
}

std::vector<RecordedRow> rows_every_100ms(int count)
{
    std::vector<RecordedRow> rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back(row_at(start_us + n * 100'000, 20.0 + n / 8.0));
    return rows;
}

QByteArray rows_of(const std::vector<RecordedRow>& rows, std::uint64_t first_index = 0)
{
    QByteArray bytes;
    for (const RecordedRow& row : rows)
        bytes += row_record(start_us, first_index++, row);
    return bytes;
}

QByteArray journal_of(const std::vector<RecordedRow>& rows, const QString& first_note = QString(),
                      const QString& later_note = QString())
{
    QByteArray bytes = journal_opening(header(), first_note) + rows_of(rows);
    if (!later_note.isNull())
        bytes += note_record(later_note);
    return bytes;
}

void put_varint(QByteArray& out, std::uint64_t value)
{
    for (; value >= 0x80; value >>= 7)
        out.append(static_cast<char>((value & 0x7F) | 0x80));
    out.append(static_cast<char>(value));
}

// A frame with a good checksum around any payload, as a crafted file holds.
QByteArray crafted_frame(char kind, const QByteArray& payload)
{
    QByteArray out(1, kind);
    put_varint(out, static_cast<std::uint64_t>(payload.size()));
    out += payload;
    const std::uint32_t crc = framing::crc32_of(out.constData(), static_cast<std::size_t>(out.size()));
    out.append(reinterpret_cast<const char*>(&crc), sizeof(crc));
    return out;
}

std::uint64_t bits(double value)
{
    std::uint64_t pattern = 0;
    std::memcpy(&pattern, &value, sizeof(value));
    return pattern;
}

void expect_same_rows(const std::vector<RecordedRow>& read, const std::vector<RecordedRow>& written)
{
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(read[i].time_us(), written[i].time_us()) << i;
        EXPECT_EQ(read[i].seconds_since_start(), written[i].seconds_since_start()) << i;
        EXPECT_EQ(bits(read[i].celsius()), bits(written[i].celsius())) << i;
    }
}

// Written by the first release's code: the sample rows (the third set back),
// with notes "first" and, after the third row, "later <&> note".
QByteArray first_release_journal()
{
    QFile file(qEnvironmentVariable("CALDRIX_SOURCE_DIR") + QStringLiteral("/tests/journal/first_format.journal"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(JournalFormat, ReadsBackHeaderLatestNoteAndEveryRowExactly)
{
    const std::vector<RecordedRow> rows = sample_rows();
    const struct {
        const char* what;
        QByteArray bytes;
    } journals[] = {
        {"this format", journal_of(rows, QStringLiteral("first"), QStringLiteral("later <&> note"))},
        {"the first release's", first_release_journal()},
    };
    for (const auto& journal : journals) {
        SCOPED_TRACE(journal.what);
        const auto read = read_journal_bytes(journal.bytes);
        ASSERT_TRUE(read);
        const JournalSummary& summary = read->summary;
        EXPECT_EQ(summary.header.start_us, start_us);
        EXPECT_EQ(summary.header.serial_number, header().serial_number);
        EXPECT_EQ(summary.header.com_port, header().com_port);
        EXPECT_EQ(summary.note, QStringLiteral("later <&> note"));
        EXPECT_FALSE(summary.torn_tail);
        EXPECT_TRUE(summary.read_whole());
        EXPECT_FALSE(summary.write_failure);
        EXPECT_EQ(summary.row_count, rows.size());
        EXPECT_EQ(summary.unsaved_count(), rows.size());
        EXPECT_EQ(summary.last_row->time_us(), rows.back().time_us());
        expect_same_rows(read->rows, rows);
    }

    JournalHeader without_serial = header();
    without_serial.serial_number.reset();
    const auto unnamed = read_journal_bytes(journal_opening(without_serial, QString()));
    ASSERT_TRUE(unnamed);
    EXPECT_FALSE(unnamed->summary.header.serial_number);
    EXPECT_EQ(unnamed->summary.row_count, 0u);
    EXPECT_FALSE(unnamed->summary.last_row);
}

TEST(JournalFormat, ARowTakesAtMostThirtyTwoBytesEvenAWeekIn)
{
    constexpr std::int64_t hour_us = 3'600'000'000LL;
    constexpr std::int64_t week_us = 7 * 24 * hour_us;
    EXPECT_EQ(row_record(start_us, 35'999, row_at(start_us + hour_us - 100'000, 23.45)).size(), 23);
    EXPECT_EQ(row_record(start_us, 6'047'999, row_at(start_us + week_us - 100'000, 23.45)).size(), 25);
    EXPECT_LE(row_record(start_us, 6'048'000, row_at(start_us - week_us, 23.45)).size(), 32);  // a clock set back
    const RecordedRow stepped(start_us + week_us, seconds_between_us(0, week_us + hour_us), 23.45);
    EXPECT_LE(row_record(start_us, 6'048'000, stepped).size(), 32);
}

// The wall clock set back an hour, then forward a day: the rows' times
// jump, their seconds since start (monotonic) go on and read back as they were.
TEST(JournalFormat, SecondsSinceStartSurviveAClockStep)
{
    constexpr std::int64_t hour_us = 3'600'000'000LL;
    const std::vector<RecordedRow> rows = {
        RecordedRow(start_us + 100'000, 0.1, 20.0),
        RecordedRow(start_us + 200'000 - hour_us, 0.2, 20.5),
        RecordedRow(start_us + 300'000 + 23 * hour_us, 0.3, 21.0),
        RecordedRow(start_us + 400'000 + 23 * hour_us, seconds_between_us(0, 400'000), -1.0 / 3.0),
    };
    const auto read = read_journal_bytes(journal_of(rows));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->summary.read_whole());
    expect_same_rows(read->rows, rows);

    // A row written before rows held them: made from its time.
    QByteArray payload;
    put_varint(payload, 0);
    put_varint(payload, 2 * 1'500'000);
    payload.append(QByteArray(sizeof(double), '\0'));
    const auto earlier = read_journal_bytes(journal_opening(header(), QString()) + crafted_frame('R', payload));
    ASSERT_TRUE(earlier);
    ASSERT_EQ(earlier->rows.size(), 1u);
    EXPECT_EQ(earlier->rows[0].seconds_since_start(), 1.5);
}

// A write cut short anywhere in the last record loses that record only.
TEST(JournalFormat, ATornLastRecordIsDetectedAndSkipped)
{
    const std::vector<RecordedRow> rows = sample_rows();
    const std::vector<RecordedRow> all_but_last(rows.begin(), rows.end() - 1);
    const QByteArray whole = journal_of(rows);
    const int last_record_size = row_record(start_us, 4, rows[4]).size();
    std::vector<QByteArray> damaged;
    for (int cut = 1; cut < last_record_size; ++cut)
        damaged.push_back(whole.left(whole.size() - cut));
    // Bytes that were never written (a file extended but not filled) and a
    // flipped bit in the last record are caught by its checksum.
    damaged.push_back(whole.left(whole.size() - last_record_size) + QByteArray(40, '\0'));
    damaged.push_back(QByteArray(whole).replace(whole.size() - 6, 1, "\x7f"));
    for (const QByteArray& bytes : damaged) {
        const auto read = read_journal_bytes(bytes);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->summary.torn_tail);
        EXPECT_TRUE(read->summary.read_whole());
        expect_same_rows(read->rows, all_but_last);
    }
}

// One damaged frame in the middle loses that frame only; the rows after it
// keep their times, and the summary says how many rows went and where.
TEST(JournalFormat, DamageInTheMiddleIsSkippedToTheNextWholeFrame)
{
    const std::vector<RecordedRow> rows = rows_every_100ms(21);
    const QByteArray opening = journal_opening(header(), QStringLiteral("note"));
    const QByteArray first_eight = rows_of({rows.begin(), rows.begin() + 8});
    const QByteArray ninth = rows_of({rows[8]}, 8);
    const QByteArray rest = rows_of({rows.begin() + 9, rows.end()}, 9);
    std::vector<RecordedRow> expected = rows;
    expected.erase(expected.begin() + 8);

    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<RecordedRow> rows;
        std::uint64_t rows_lost;
    };
    const Case cases[] = {
        {"one byte of the ninth row", opening + first_eight + QByteArray(ninth).replace(5, 1, "\x55") + rest, expected,
         1},
        {"the ninth row's kind", opening + first_eight + QByteArray(ninth).replace(0, 1, "Z") + rest, expected, 1},
        {"a length that claims a megabyte", opening + first_eight + QByteArray(ninth).replace(1, 1, "\xff") + rest,
         expected, 1},
        {"a damaged note between rows",
         opening + first_eight + QByteArray(note_record(QStringLiteral("n"))).replace(3, 1, "?") + ninth + rest, rows,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = read_journal_bytes(c.bytes);
        ASSERT_TRUE(read);
        expect_same_rows(read->rows, c.rows);
        EXPECT_FALSE(read->summary.torn_tail);
        EXPECT_FALSE(read->summary.read_whole());
        ASSERT_EQ(read->summary.gaps.size(), 1u);
        EXPECT_EQ(read->summary.gaps[0].rows_before, 8u);
        EXPECT_EQ(read->summary.gaps[0].last_time_before_us, rows[7].time_us());
        EXPECT_EQ(read->summary.gaps[0].rows_lost, c.rows_lost);
        EXPECT_EQ(read->summary.recorded_count, 21u);
    }
}

// Alarms stand on their own as rows do: damage between them loses only what
// it hit. The sensor's name and calibration come from the header, then from
// the latest sensor record.
TEST(JournalFormat, AlarmsAndTheSensorAreReadBackAcrossDamage)
{
    JournalHeader named = header();
    named.sensor = {QStringLiteral("Oven \u00e9 <2>"), 0.25};
    const std::vector<RecordedRow> rows = rows_every_100ms(4);
    // Seconds since start a step away from the wall clock's, as after the clock was set.
    const RecordedAlarm high_start{{AlarmEdge::Start, AlarmKind::High, start_us + 150'000, 35.125, 30.0}, 1.0 / 3.0};
    const RecordedAlarm high_end{{AlarmEdge::End, AlarmKind::High, start_us + 250'000, 29.5, 30.0}, 0.25};
    const RecordedAlarm lost{{AlarmEdge::Start, AlarmKind::Lost, start_us - 5'000'000, std::nullopt, std::nullopt},
                             7200.5};
    const RecordedSensor renamed{std::nullopt, -0.5};
    const QByteArray bytes = journal_opening(named, QString()) + rows_of({rows[0], rows[1]})
        + alarm_record(start_us, high_start) + QByteArray(alarm_record(start_us, high_end)).replace(4, 1, "\x55")
        + rows_of({rows[2]}, 2) + sensor_record(renamed) + alarm_record(start_us, lost) + rows_of({rows[3]}, 3);

    const auto read = read_journal_bytes(bytes);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->alarms.size(), 2u);
    EXPECT_EQ(read->alarms[0].event, high_start.event);
    EXPECT_EQ(read->alarms[1].event, lost.event);
    // To the microsecond, as a row's.
    EXPECT_NEAR(read->alarms[0].seconds_since_start, high_start.seconds_since_start, 0.5e-6);
    EXPECT_EQ(read->alarms[1].seconds_since_start, lost.seconds_since_start);
    EXPECT_EQ(read->summary.alarm_count, 2u);
    EXPECT_EQ(read->summary.header.sensor, renamed);
    expect_same_rows(read->rows, rows);
    ASSERT_EQ(read->summary.gaps.size(), 1u);
    EXPECT_EQ(read->summary.gaps[0].rows_lost, 0u);

    const auto opened = read_journal_bytes(journal_opening(named, QString()));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->summary.header.sensor, named.sensor);

    // A header written before it held the sensor ends at the port; an alarm
    // of a kind no program writes is damage.
    QByteArray before_sensors;
    framing::put_fixed(before_sensors, start_us);
    before_sensors.append('\0');
    framing::put_text(before_sensors, QString());
    framing::put_text(before_sensors, QStringLiteral("/dev/ttyACM0"));
    QByteArray unknown_kind = alarm_record(start_us, high_start);
    unknown_kind = crafted_frame('A', unknown_kind.mid(2, unknown_kind.size() - 6).replace(1, 1, "\x07"));
    const auto older = read_journal_bytes(QByteArray(journal_magic) + crafted_frame('H', before_sensors) + unknown_kind
                                          + rows_of({rows[0]}));
    ASSERT_TRUE(older);
    EXPECT_EQ(older->summary.header.sensor, RecordedSensor{});
    EXPECT_EQ(older->summary.header.com_port, QStringLiteral("/dev/ttyACM0"));
    EXPECT_TRUE(older->alarms.empty());
    EXPECT_EQ(older->rows.size(), 1u);
    EXPECT_FALSE(older->summary.read_whole());
}

TEST(JournalFormat, SavesAndAFailedWriteAreRead)
{
    const std::vector<RecordedRow> rows = rows_every_100ms(13);
    const QByteArray bytes = journal_opening(header(), QString()) + rows_of({rows.begin(), rows.begin() + 8})
        + saved_record(start_us, 6, rows[5].time_us()) + rows_of({rows.begin() + 8, rows.end()}, 8)
        + saved_record(start_us, 4, rows[3].time_us())  // an older save's mark written late changes nothing
        + failure_record(QStringLiteral("Could not write x: No space left on device"));
    const auto read = read_journal_bytes(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->summary.saved_count, 6u);
    EXPECT_EQ(read->summary.saved_until_us, rows[5].time_us());
    EXPECT_EQ(read->summary.unsaved_count(), 7u);
    EXPECT_EQ(read->summary.write_failure, QStringLiteral("Could not write x: No space left on device"));
    EXPECT_TRUE(read->summary.read_whole());
    expect_same_rows(read->rows, rows);
}

// Frames whose checksums are right but whose numbers a recording cannot
// make: each is skipped as damage, never decoded into an overflowed time.
TEST(JournalFormat, RecordsWithImpossibleNumbersAreSkippedNotDecoded)
{
    const auto row_payload = [](std::uint64_t index, std::uint64_t zigzag_change,
                                std::optional<std::uint64_t> zigzag_clock_step = std::nullopt) {
        QByteArray payload;
        put_varint(payload, index);
        put_varint(payload, zigzag_change);
        const double celsius = 20.0;
        payload.append(reinterpret_cast<const char*>(&celsius), sizeof(celsius));
        if (zigzag_clock_step)
            put_varint(payload, *zigzag_clock_step);
        return payload;
    };
    const auto saved_payload = [](std::uint64_t count, std::uint64_t zigzag_change) {
        QByteArray payload;
        put_varint(payload, count);
        put_varint(payload, zigzag_change);
        return payload;
    };
    struct Case {
        const char* what;
        std::int64_t start;
        QByteArray frame;
        bool taken;
    };
    const std::uint64_t most_forward = std::numeric_limits<std::uint64_t>::max() - 1;  // +int64_max
    const std::uint64_t most_back = std::numeric_limits<std::uint64_t>::max();         // int64_min
    const Case cases[] = {
        {"forward past the largest time", int64_max - 5, crafted_frame('R', row_payload(0, 12)), false},
        {"forward to exactly the largest time", int64_max - 5, crafted_frame('R', row_payload(0, 10)), true},
        {"the largest change from a late start", 1, crafted_frame('R', row_payload(0, most_forward)), false},
        {"the largest change from zero", 0, crafted_frame('R', row_payload(0, most_forward)), true},
        {"back past the smallest time", int64_min + 5, crafted_frame('R', row_payload(0, 13)), false},
        {"the smallest change from a late start", int64_max, crafted_frame('R', row_payload(0, most_back)), true},
        {"the smallest change from an early one", -1, crafted_frame('R', row_payload(0, most_back)), false},
        {"the last row number there is", 0, crafted_frame('R', row_payload(~0ull, 2)), false},
        {"a change longer than ten bytes", 0, crafted_frame('R', QByteArray(11, '\x80') + QByteArray(9, '\0')), false},
        {"a row without its value", 0, crafted_frame('R', row_payload(0, 2).left(3)), false},
        {"seconds since start past the largest", 0, crafted_frame('R', row_payload(0, most_forward, 1)), false},
        {"seconds since start at the largest", 0, crafted_frame('R', row_payload(0, most_forward - 2, 1)), true},
        {"a clock step longer than ten bytes", 0, crafted_frame('R', row_payload(0, 2) + QByteArray(11, '\x80')),
         false},
        {"a save past the largest time", int64_max, crafted_frame('S', saved_payload(1, 2)), false},
        {"a second header", 0, crafted_frame('H', QByteArray(12, '\0')), false},
        {"a text longer than its record", 0,
         crafted_frame('N',
                       QByteArray("\x05"
                                  "ab")),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray opening = journal_opening(header(c.start), QString());
        // Alone at the end (a torn tail when not taken), and with a whole record after it.
        const auto last = read_journal_bytes(opening + c.frame);
        const auto middle = read_journal_bytes(opening + c.frame + note_record(QStringLiteral("after")));
        ASSERT_TRUE(last && middle);
        const std::size_t rows = c.taken && c.frame[0] == 'R' ? 1 : 0;
        EXPECT_EQ(last->summary.torn_tail, !c.taken);
        EXPECT_EQ(last->rows.size(), rows);
        EXPECT_EQ(middle->summary.read_whole(), c.taken);
        EXPECT_EQ(middle->rows.size(), rows);
        EXPECT_EQ(middle->summary.note, QStringLiteral("after"));
    }
}

TEST(JournalFormat, BytesWithoutMagicAndWholeHeaderAreNoJournal)
{
    const QByteArray opening = journal_opening(header(), QString());
    EXPECT_FALSE(read_journal_bytes(QByteArray()));
    EXPECT_FALSE(read_journal_bytes("PK\x03\x04 a workbook, not a journal"));
    EXPECT_FALSE(read_journal_bytes(QByteArray(opening).replace(16, 1, "3")));  // a later format
    const int header_end = opening.size() - note_record(QString()).size();
    for (int size = 1; size < header_end; ++size)
        EXPECT_FALSE(read_journal_bytes(opening.left(size))) << size;
    EXPECT_TRUE(read_journal_bytes(opening.left(header_end)));
}

// Its rows are steps from the row before: a torn last row loses that row;
// after damage further in no row can be placed in time, so the rest are
// counted lost and the journal is not read whole (a save keeps it aside).
TEST(JournalFormat, DamageInAJournalOfTheFirstRelease)
{
    const QByteArray whole = first_release_journal();
    const std::vector<RecordedRow> rows = sample_rows();
    constexpr int last_row_size = 17;    // kind, length, a 3-byte step, the double, the CRC
    constexpr int second_row_at = 0x53;  // after the magic, the header, the note and the first row
    for (int cut = 1; cut < last_row_size; ++cut) {
        const auto read = read_journal_bytes(whole.left(whole.size() - cut));
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->summary.torn_tail);
        EXPECT_TRUE(read->summary.read_whole());
        expect_same_rows(read->rows, {rows.begin(), rows.end() - 1});
    }

    const auto read = read_journal_bytes(QByteArray(whole).replace(second_row_at + 5, 1, "\x55"));
    ASSERT_TRUE(read);
    expect_same_rows(read->rows, {rows[0]});
    EXPECT_EQ(read->summary.note, QStringLiteral("later <&> note"));
    EXPECT_FALSE(read->summary.torn_tail);
    ASSERT_EQ(read->summary.gaps.size(), 1u);
    EXPECT_EQ(read->summary.gaps[0].rows_before, 1u);
    EXPECT_EQ(read->summary.gaps[0].rows_lost, 3u);  // the damaged frame is not known to be a row

    // Saves and failed writes came later: such records in it are damage.
    const auto saved =
        read_journal_bytes(whole + saved_record(start_us, 5, rows[4].time_us()) + note_record(QStringLiteral("after")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->summary.saved_count, 0u);
    EXPECT_FALSE(saved->summary.read_whole());
}

TEST(JournalFormat, Crc32MatchesTheStandardCheckValue)
{
    EXPECT_EQ(framing::crc32_of("123456789", 9), 0xCBF43926u);
}

}  // namespace
