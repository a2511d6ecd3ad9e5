/*
 * Checks the outbox, the file that keeps readings until they are acknowledged, by closing it,
 * damaging or limiting it, and opening it again. Readings get rising seqs as they are appended,
 * acknowledgements move a cursor over them, and those beyond the cursor are waiting. The fixture
 * reopens the same file in one folder, so a test must let go of its outbox before it opens the
 * next.
 */
#include "JournalSyncer.h"
#include "Outbox.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Milliseconds; reading n of append(), counted from 0, is at start_ms + n * 100 and has seq n + 1.
constexpr std::int64_t start_ms = 1'615'000'000'000;

class OutboxTest : public ::testing::Test {
protected:
    // Always the same folder and serial, so a second call finds what the first left. The serial
    // has a slash, which cannot stand in a file name as it is.
    std::unique_ptr<Outbox> open(OutboxLimits limits = {})
    {
        return std::make_unique<Outbox>(folder.path(), QStringLiteral("A/1"), syncer, limits, errors);
    }

    // Readings 100 ms apart from the outbox's last.
    void append(Outbox& outbox, int count)
    {
        // appended runs on across calls and reopenings, so times keep rising. The temperatures
        // cycle through 37 values from 20 to 22.25 in sixteenths, which are exact in binary.
        for (int i = 0; i < count; ++i, ++appended)
            outbox.append(start_ms + appended * 100, 20.0 + (appended % 37) * 0.0625, Alarm::None);
    }

    QTemporaryDir folder;
    JournalSyncer syncer;
    std::ostringstream errors;
    int appended = 0;
};

// Acknowledging 2 first leaves the cursor at 0, because 1 is still open; acknowledging 1 then
// carries it to 2. After 3 to 5 it stands at 5, so 6 and 7 wait and the next seq is 8.
TEST_F(OutboxTest, seqs_and_the_cursor_outlive_the_program_and_never_repeat)
{
    auto outbox = open();
    append(*outbox, 5);
    outbox->set_name(QStringLiteral("Fridge \"2\""));
    // Acknowledgements out of order move the cursor only over a whole run.
    outbox->acknowledge(2);
    EXPECT_EQ(outbox->acknowledged_through(), 0u);
    outbox->acknowledge(1);
    EXPECT_EQ(outbox->acknowledged_through(), 2u);
    for (std::uint64_t seq = 3; seq <= 5; ++seq)
        outbox->acknowledge(seq);
    outbox->append(start_ms + 1000, -4.25, Alarm::Low);
    outbox->append(start_ms + 1100, 99.5, Alarm::High);
    outbox.reset();

    outbox = open();
    EXPECT_EQ(outbox->acknowledged_through(), 5u);
    EXPECT_EQ(outbox->next_seq(), 8u);
    EXPECT_EQ(outbox->waiting(), 2u);
    EXPECT_EQ(outbox->name(), QStringLiteral("Fridge \"2\""));
    // At or below the cursor a reading is no longer handed out.
    EXPECT_FALSE(outbox->reading(5));
    const std::optional<OutboxReading> low = outbox->reading(6);
    ASSERT_TRUE(low);
    EXPECT_EQ(low->t_ms, start_ms + 1000);
    EXPECT_EQ(low->celsius, -4.25);
    EXPECT_EQ(low->alarm, Alarm::Low);
    EXPECT_EQ(outbox->reading(7)->alarm, Alarm::High);
    outbox->acknowledge(6);
    outbox->acknowledge(7);
    outbox.reset();

    // Everything acknowledged and rewritten away: the next seq still follows on.
    outbox = open();
    EXPECT_EQ(outbox->waiting(), 0u);
    // With no reading left to count from, the number must come from what the outbox has stored
    // about itself. Starting again at 1 would repeat seqs that subscribers already have.
    EXPECT_EQ(outbox->append(start_ms + 2000, 1.0, Alarm::None), 8u);
}

TEST_F(OutboxTest, a_torn_write_loses_only_itself_and_later_writes_stay_readable)
{
    auto outbox = open();
    append(*outbox, 3);
    const QString path = outbox->path();
    outbox.reset();
    QFile file(path);
    file.open(QIODevice::Append);
    file.write("r\x0a\x01\x02");  // a reading cut short by a crash
    file.close();

    outbox = open();
    EXPECT_EQ(outbox->waiting(), 3u);
    // Appended after the damage: unless the torn bytes are dealt with on opening, this reading
    // would be unreadable behind them.
    append(*outbox, 1);
    outbox.reset();
    outbox = open();
    EXPECT_EQ(outbox->waiting(), 4u);
    // The fourth reading, index 3, so 3 * 100 ms after the start.
    EXPECT_EQ(outbox->reading(4)->t_ms, start_ms + 300);
}

// The .new file holds the beginning of a rewrite that did not finish. Opening must keep to the old
// file, which is still whole, and remove the leftover.
TEST_F(OutboxTest, a_rewrite_cut_short_leaves_the_outbox_as_it_was)
{
    auto outbox = open();
    append(*outbox, 3);
    const QString path = outbox->path();
    outbox.reset();
    QFile half_written(path + QStringLiteral(".new"));
    half_written.open(QIODevice::WriteOnly);
    half_written.write("CALDRIX-OUTBOX-1\nH");
    half_written.close();

    outbox = open();
    EXPECT_EQ(outbox->waiting(), 3u);
    EXPECT_EQ(outbox->reading(1)->t_ms, start_ms);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".new")));
}

TEST_F(OutboxTest, another_program_holding_the_outbox_keeps_it)
{
    auto outbox = open();
    // The first outbox is still open here, so a second on the same file must be turned away: two
    // writers would give out the same seqs.
    EXPECT_THROW(open(), std::runtime_error);
}

// Thirty readings run from 0 to 2900 ms. With 1000 ms allowed, those from 1900 to 2900 stay, which
// is 11, and 19 are dropped; the oldest left is seq 20.
TEST_F(OutboxTest, beyond_its_age_it_drops_the_oldest_and_counts_them)
{
    auto outbox = open({/*max_age_ms=*/1000, /*max_bytes=*/1 << 20});
    append(*outbox, 30);  // 2.9 s of readings
    EXPECT_EQ(outbox->dropped() + outbox->waiting(), 30u);
    EXPECT_EQ(outbox->waiting(), 11u);  // the last second, both ends kept
    // Dropping moves the cursor as an acknowledgement would, so the publisher does not wait for
    // seqs that are gone. The reopening below shows that this is stored too.
    EXPECT_EQ(outbox->acknowledged_through(), 19u);
    EXPECT_EQ(outbox->reading(20)->t_ms, start_ms + 1900);
    EXPECT_NE(errors.str().find("dropped"), std::string::npos);
    outbox.reset();
    outbox = open({1000, 1 << 20});
    EXPECT_EQ(outbox->acknowledged_through(), 19u);
}

TEST_F(OutboxTest, beyond_its_size_it_drops_the_oldest_and_the_file_stays_within_it)
{
    const OutboxLimits limits{/*max_age_ms=*/1'000'000'000, /*max_bytes=*/4096};
    auto outbox = open(limits);
    for (int i = 0; i < 100; ++i) {
        append(*outbox, 10);
        // Checked after each ten, not just at the end, so the limit has to hold while the outbox
        // is in use.
        ASSERT_LE(QFileInfo(outbox->path()).size(), limits.max_bytes);
    }
    EXPECT_GT(outbox->dropped(), 0u);
    EXPECT_EQ(outbox->dropped() + outbox->waiting(), 1000u);
    // Seq 1000 is index 999, the last one appended.
    EXPECT_EQ(outbox->reading(1000)->t_ms, start_ms + 999 * 100);  // the newest stay
}

TEST_F(OutboxTest, bytes_per_reading_at_100ms)
{
    // An hour's outage: nothing acknowledged.
    auto outbox = open();
    // The size before any reading, taken off so that the fixed part of the file is not charged to
    // the readings.
    const std::int64_t empty = outbox->file_size();
    append(*outbox, 36'000);
    const double outage = static_cast<double>(outbox->file_size() - empty) / 36'000;
    EXPECT_LE(outage, 32.0);

    // Steady publishing: each acknowledged as it goes, the file rewritten now and then.
    std::int64_t written = 0;
    std::int64_t size = outbox->file_size();
    // Clears the backlog, so the steady part starts with nothing waiting.
    for (std::uint64_t seq = 1; seq <= 36'000; ++seq)
        outbox->acknowledge(seq);
    for (int i = 0; i < 36'000; ++i) {
        append(*outbox, 1);
        outbox->acknowledge(outbox->next_seq() - 1);
        // Adds growth only: a step after which a rewrite has left the file smaller counts as 0
        // instead of cancelling bytes already written.
        written += std::max<std::int64_t>(outbox->file_size() - size, 0);
        size = outbox->file_size();
    }
    const double steady = static_cast<double>(written) / 36'000;
    EXPECT_LE(steady, 32.0);
    std::cout << "outbox bytes per reading at 100 ms: " << outage << " while the broker is away, " << steady
              << " written while each is acknowledged; file now " << outbox->file_size() << " bytes\n";
}

}  // namespace
