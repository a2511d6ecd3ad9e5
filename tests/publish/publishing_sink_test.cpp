/*
 * Runs readings through a PublishingSink into a PublishingService and looks at what lands in the
 * outbox. The sink decides which readings are due and attaches the time and the current alarm; the
 * service owns the publisher and its outbox for each serial. A manual clock drives the sink, so
 * the due times are exact and nothing sleeps. The last test covers a service that refuses to start
 * a publisher at all.
 */
#include "ManualClock.h"
#include "PublishingService.h"
#include "PublishingSink.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A broker address where nothing answers: readings wait in the outbox,
// where the test reads what would have gone out.
PublishSettings unreachable_broker(const QString& interval)
{
    PublishSettings settings;
    settings.enabled = true;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = 9;
    settings.client_id = QStringLiteral("bench-7");
    settings.interval = interval;
    return settings;
}

// Walks the sequence numbers from 1 until one is missing, so a gap in the numbering would cut the
// list short and fail the comparison.
std::vector<std::int64_t> published_ms(const Outbox& outbox)
{
    std::vector<std::int64_t> times;
    for (std::uint64_t seq = 1; const std::optional<OutboxReading> reading = outbox.reading(seq); ++seq)
        times.push_back(reading->t_ms);
    return times;
}

class PublishingSinkTest : public ::testing::Test {
protected:
    // Doubles as the folder the service is given for its outbox, so readings left by one test
    // cannot turn up in the next.
    QTemporaryDir folder;
    std::ostringstream errors;
    ManualClock clock;
    const std::int64_t start_ms = clock.now_us() / 1000;
};

TEST_F(PublishingSinkTest, publishes_the_first_reading_then_the_first_after_each_due_time)
{
    // Readings every 300 ms at "1s": due times stay on the grid of the first
    // reading (0.3 s late at most), where "more than a second since the last"
    // would drift to one every 1.2 s.
    PublishingService service(
        unreachable_broker(QStringLiteral("1s")), folder.path(), [] { return std::chrono::steady_clock::now(); },
        errors);
    ASSERT_NE(service.publisher(), nullptr);
    PublishingSink sink(service, clock, QStringLiteral("207F3592"));
    sink.reading_arrived(QStringLiteral("not a number"), clock.monotonic_us());  // skipped, starts nothing
    // 34 readings, from 0 to 9.9 s.
    for (int i = 0; i <= 33; ++i) {
        sink.reading_arrived(QStringLiteral("21.5"), clock.monotonic_us());
        clock.advance_us(300'000);
    }
    const Outbox* outbox = service.publisher()->outbox(QStringLiteral("207F3592"));
    ASSERT_NE(outbox, nullptr);
    // A reading must come after the due time, not on it. For the due time 1000 ms the first
    // reading past it is at 1200, for 2000 it is at 2100, and for 3000 the reading at exactly 3000
    // is passed over for the one at 3300.
    const std::vector<std::int64_t> offsets = {0, 1200, 2100, 3300, 4200, 5100, 6300, 7200, 8100, 9300};
    std::vector<std::int64_t> expected;
    for (const std::int64_t offset : offsets)
        expected.push_back(start_ms + offset);
    EXPECT_EQ(published_ms(*outbox), expected);
    EXPECT_EQ(outbox->reading(1)->celsius, 21.5);
}

TEST_F(PublishingSinkTest, the_published_time_follows_the_wall_clock_and_a_gap_skips_the_due_times_it_passed)
{
    PublishingService service(
        unreachable_broker(QStringLiteral("100ms")), folder.path(), [] { return std::chrono::steady_clock::now(); },
        errors);
    PublishingSink sink(service, clock, QStringLiteral("A"));
    // Starts before any reading and is never ended, so it should still show on the readings after
    // the gap.
    sink.alarm_changed(AlarmChange::Started, Alarm::High, start_ms, 5);
    sink.reading_arrived(QStringLiteral("5"), clock.monotonic_us());
    clock.advance_us(10'000'000);  // the sensor was away
    sink.link_lost();
    clock.step_wall_us(3'600'000'000);  // and the wall clock was set an hour on
    for (int i = 0; i < 3; ++i) {
        // One microsecond over the interval puts each reading just past its due time, as one
        // exactly on it would be skipped.
        clock.advance_us(100'001);
        sink.reading_arrived(QStringLiteral("6"), clock.monotonic_us());
    }
    const Outbox& outbox = *service.publisher()->outbox(QStringLiteral("A"));
    // 10 s of gap plus the hour the wall clock was set on. Due times go by the monotonic time
    // passed in, so the step moves the published times without upsetting the interval.
    const std::int64_t back_ms = start_ms + 3'610'000;
    // About a hundred due times went by in the gap; they bring no burst, just one reading for each
    // interval afterwards.
    EXPECT_EQ(published_ms(outbox), (std::vector<std::int64_t>{start_ms, back_ms + 100, back_ms + 200, back_ms + 300}));
    // Losing the link does not end the alarm.
    EXPECT_EQ(outbox.reading(2)->alarm, Alarm::High);
}

TEST_F(PublishingSinkTest, readings_carry_the_latest_alarm_still_lasting)
{
    PublishingService service(
        unreachable_broker(QStringLiteral("100ms")), folder.path(), [] { return std::chrono::steady_clock::now(); },
        errors);
    PublishingSink sink(service, clock, QStringLiteral("A"));
    // Limits set low above high: one reading can be beyond both.
    const std::vector<std::pair<std::optional<std::pair<AlarmChange, Alarm>>, Alarm>> steps = {
        {std::nullopt, Alarm::None},
        {std::pair{AlarmChange::Started, Alarm::High}, Alarm::High},
        {std::pair{AlarmChange::Started, Alarm::Low}, Alarm::Low},
        {std::pair{AlarmChange::Ended, Alarm::Low}, Alarm::High},
        {std::pair{AlarmChange::Ended, Alarm::High}, Alarm::None},
    };
    // Going past the interval gets the reading of each step published, so step i ends up as
    // sequence number i + 1. The alarm change comes before the reading that must carry it. When
    // Low ends in the fourth step, High has not ended and shows again.
    for (const auto& [change, expected] : steps) {
        clock.advance_us(100'001);
        if (change)
            sink.alarm_changed(change->first, change->second, clock.now_us() / 1000, 5);
        sink.reading_arrived(QStringLiteral("5"), clock.monotonic_us());
    }
    const Outbox& outbox = *service.publisher()->outbox(QStringLiteral("A"));
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(outbox.reading(i + 1)->alarm, steps[i].second) << "reading " << i + 1;
}

TEST_F(PublishingSinkTest, a_password_file_others_can_read_is_refused_and_said_so)
{
    const QString path = folder.filePath(QStringLiteral("password"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret\n");
    file.close();
    // Mode 0604: the owner's access is fine, the read bit for others is what gets the file
    // refused.
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    PublishSettings settings = unreachable_broker(QStringLiteral("1s"));
    settings.username = QStringLiteral("lab");
    settings.password_file = path;

    PublishingService service(
        settings, folder.path(), [] { return std::chrono::steady_clock::now(); }, errors);
    // With its password refused the service makes no publisher, rather than one that would connect
    // without the password.
    EXPECT_EQ(service.publisher(), nullptr);
    EXPECT_TRUE(
        service.state_line().startsWith(QStringLiteral("refused: ") + path + QStringLiteral(" can be read by others")))
        << service.state_line().toStdString();
    // The log also names the command that puts it right.
    EXPECT_NE(errors.str().find("chmod 600"), std::string::npos) << errors.str();
    // Readings of an open window then cost nothing and go nowhere.
    PublishingSink sink(service, clock, QStringLiteral("A"));
    // There is no publisher behind the service now, so this passes by not crashing.
    sink.reading_arrived(QStringLiteral("5"), clock.monotonic_us());
}

}  // namespace
