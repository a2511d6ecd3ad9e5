#include "JournalFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

constexpr std::int64_t start_us = 1'615'000'000'123'456;

JournalHeader header()
{
    return JournalHeader{start_us, QStringLiteral("SN<1>\u00e9"), QStringLiteral("/dev/ttyACM0")};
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

QByteArray journal_of(const std::vector<RecordedRow>& rows, const QString& first_note = QString(),
                      const QString& later_note = QString())
{
    QByteArray bytes = journal_opening(header(), first_note);
    std::int64_t previous = start_us;
    for (const RecordedRow& row : rows) {
        bytes += row_record(previous, row);
        previous = row.time_us();
    }
    if (!later_note.isNull())
        bytes += note_record(later_note);
    return bytes;
}

std::uint64_t bits(double value)
{
    std::uint64_t pattern = 0;
    std::memcpy(&pattern, &value, sizeof(value));
    return pattern;
}

void expect_same_rows(const std::vector<RecordedRow>& read, const std::vector<RecordedRow>& written, std::size_t count)
{
    ASSERT_EQ(read.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(read[i].time_us(), written[i].time_us()) << i;
        EXPECT_EQ(read[i].seconds_since_start(), written[i].seconds_since_start()) << i;
        EXPECT_EQ(read[i].time_text(), written[i].time_text()) << i;
        EXPECT_EQ(bits(read[i].celsius()), bits(written[i].celsius())) << i;
    }
}

TEST(JournalFormat, ReadsBackHeaderLatestNoteAndEveryRowExactly)
{
    const std::vector<RecordedRow> rows = sample_rows();
    const auto contents = read_journal(journal_of(rows, QStringLiteral("first"), QStringLiteral("later <&> note")));
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->header.start_us, start_us);
    EXPECT_EQ(contents->header.serial_number, header().serial_number);
    EXPECT_EQ(contents->header.com_port, header().com_port);
    EXPECT_EQ(contents->note, QStringLiteral("later <&> note"));
    EXPECT_FALSE(contents->torn_tail);
    expect_same_rows(contents->rows, rows, rows.size());

    JournalHeader without_serial = header();
    without_serial.serial_number.reset();
    const auto unnamed = read_journal(journal_opening(without_serial, QString()));
    ASSERT_TRUE(unnamed);
    EXPECT_FALSE(unnamed->header.serial_number);
    EXPECT_TRUE(unnamed->rows.empty());
}

TEST(JournalFormat, ARowAtOneHundredMillisecondsTakesAtMostThirtyTwoBytes)
{
    const RecordedRow row = row_at(start_us + 100'000, 23.45);
    EXPECT_LE(row_record(start_us, row).size(), 32);
    // A clock set back a day costs no more than the goal either.
    EXPECT_LE(row_record(start_us + 86'400'000'000, row).size(), 32);
}

// A write cut short anywhere in the last record loses that record only.
TEST(JournalFormat, ATornLastRecordIsDetectedAndSkipped)
{
    const std::vector<RecordedRow> rows = sample_rows();
    const QByteArray whole = journal_of(rows);
    const int last_record_size = row_record(rows[3].time_us(), rows[4]).size();
    for (int cut = 1; cut < last_record_size; ++cut) {
        const auto contents = read_journal(whole.left(whole.size() - cut));
        ASSERT_TRUE(contents) << cut;
        EXPECT_TRUE(contents->torn_tail) << cut;
        expect_same_rows(contents->rows, rows, rows.size() - 1);
    }
    // Bytes that were never written (a file extended but not filled) and a
    // flipped bit in the last record are caught by its checksum.
    for (const QByteArray& damaged :
         {whole + QByteArray(40, '\0'), QByteArray(whole).replace(whole.size() - 6, 1, "\x7f")}) {
        const auto contents = read_journal(damaged);
        ASSERT_TRUE(contents);
        EXPECT_TRUE(contents->torn_tail);
        EXPECT_GE(contents->rows.size(), rows.size() - 1);
        expect_same_rows(contents->rows, rows, contents->rows.size());
    }
}

TEST(JournalFormat, BytesWithoutMagicAndWholeHeaderAreNoJournal)
{
    const QByteArray opening = journal_opening(header(), QString());
    EXPECT_FALSE(read_journal(QByteArray()));
    EXPECT_FALSE(read_journal("PK\x03\x04 a workbook, not a journal"));
    const int header_end = opening.size() - note_record(QString()).size();
    for (int size = 1; size < header_end; ++size)
        EXPECT_FALSE(read_journal(opening.left(size))) << size;
    EXPECT_TRUE(read_journal(opening.left(header_end)));
}

TEST(JournalFormat, Crc32MatchesTheStandardCheckValue)
{
    EXPECT_EQ(crc32_of("123456789", 9), 0xCBF43926u);
}

}  // namespace
