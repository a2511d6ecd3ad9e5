/*
 * Steps one pacer through a timeline of offered alarm events, passing the time in by hand so that
 * no clock is needed. An event goes out at once or is held until a minute after the last one sent,
 * and a newer event replaces the held one.
 */
#include "NotificationPacer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr std::int64_t second_us = 1'000'000;

AlarmEvent event_at(double at_s, AlarmEdge edge)
{
    return {edge, AlarmKind::High, std::llround(at_s * second_us), 31.0, 30.0};
}

TEST(NotificationPacer, OneAMinuteAndTheLatestHeldGoesOutAfterwards)
{
    NotificationPacer pacer;
    EXPECT_EQ(pacer.due_us(), std::nullopt);
    const AlarmEvent first = event_at(0, AlarmEdge::Start);
    EXPECT_EQ(pacer.offer(first, first.time_us), first);
    EXPECT_EQ(pacer.due_us(), std::nullopt);

    EXPECT_EQ(pacer.offer(event_at(10, AlarmEdge::End), 10 * second_us), std::nullopt);
    const AlarmEvent latest = event_at(20, AlarmEdge::Start);
    EXPECT_EQ(pacer.offer(latest, 20 * second_us), std::nullopt);
    EXPECT_EQ(pacer.due_us(), 60 * second_us);
    EXPECT_EQ(pacer.take_due(60 * second_us - 1), std::nullopt);
    EXPECT_EQ(pacer.take_due(60 * second_us), latest);
    EXPECT_EQ(pacer.take_due(61 * second_us), std::nullopt);

    const AlarmEvent end = event_at(70, AlarmEdge::End);
    EXPECT_EQ(pacer.offer(end, end.time_us), std::nullopt);
    // The minute counts from the send at 60 s, not from the first event at 0 s.
    EXPECT_EQ(pacer.due_us(), 120 * second_us);
    const AlarmEvent after_a_quiet_minute = event_at(200, AlarmEdge::Start);
    // At 200 s the wait is over, so this goes straight out and the end held since 70 s is dropped.
    EXPECT_EQ(pacer.offer(after_a_quiet_minute, after_a_quiet_minute.time_us), after_a_quiet_minute);
    EXPECT_EQ(pacer.due_us(), std::nullopt);
}

}  // namespace
