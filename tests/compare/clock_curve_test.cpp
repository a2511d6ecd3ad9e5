#include "ClockCurve.h"
#include "Recordings.h"

#include <gtest/gtest.h>

namespace {

using test_recordings::start_us;
using test_recordings::wandering;

// A recording begun later than another: its rows sit at their own clock times.
constexpr std::int64_t later_start_us = start_us + 3'600'000'000;

RecordedRows shifted(const RecordedRows& rows, std::int64_t by_us)
{
    RecordedRows moved;
    for (const RecordedRow& row : rows)
        moved.emplace_back(row.time_us() + by_us, row.seconds_since_start(), row.celsius());
    return moved;
}

TEST(ClockCurve, EachRecordingsRowsSitAtTheirClockTimeAndOnlyThoseOnViewAreDrawn)
{
    const RecordedRows first = wandering(100);
    const RecordedRows second = shifted(wandering(100), later_start_us - start_us);
    RowPyramid first_pyramid, second_pyramid;
    first_pyramid.catch_up(first);
    second_pyramid.catch_up(second);

    // Rows 20 to 40 of the second recording, with room for every row; the
    // rows just outside the edges carry the line to the border.
    const ClockSpan span{clock_ms(second[20].time_us()) - 20, clock_ms(second[40].time_us()) + 20, 1000};
    const VisibleCurve drawn = clock_curve(second, second_pyramid, {}, later_start_us, span, TemperatureUnit::Celsius);
    ASSERT_EQ(drawn.x.size(), 23u);
    for (std::size_t i = 0; i < drawn.x.size(); ++i) {
        EXPECT_NEAR(drawn.x[i], clock_ms(second[19 + i].time_us()), 1e-3);
        EXPECT_EQ(drawn.y[i], second[19 + i].celsius());
    }
    // The first recording ended an hour before: nothing of it is on view.
    EXPECT_TRUE(clock_curve(first, first_pyramid, {}, start_us, span, TemperatureUnit::Celsius).x.empty());

    const VisibleCurve fahrenheit =
        clock_curve(second, second_pyramid, {}, later_start_us, span, TemperatureUnit::Fahrenheit);
    EXPECT_DOUBLE_EQ(fahrenheit.y.front(), second[19].fahrenheit());
}

TEST(ClockCurve, AGapInARecordingStaysAGap)
{
    const RecordedRows rows = wandering(50);
    RowPyramid pyramid;
    pyramid.catch_up(rows);
    const ClockSpan all{clock_ms(rows.front().time_us()), clock_ms(rows.back().time_us()), 1000};
    const VisibleCurve drawn = clock_curve(rows, pyramid, {30}, start_us, all, TemperatureUnit::Celsius);
    EXPECT_EQ(drawn.x.size(), 50u);
    EXPECT_EQ(drawn.stretch_starts, std::vector<int>{30});
}

TEST(ClockCurve, FollowingShowsEveryRecordingAndAtLeastASecond)
{
    const RecordedRows first = wandering(10);
    const RecordedRows second = shifted(wandering(20), 500'000);
    std::optional<ClockRange> range = joined_range(std::nullopt, RecordedRows());
    EXPECT_FALSE(range);
    range = joined_range(joined_range(range, first), second);
    ASSERT_TRUE(range);
    EXPECT_DOUBLE_EQ(range->first_ms, clock_ms(first.front().time_us()));
    EXPECT_DOUBLE_EQ(range->last_ms, clock_ms(second.back().time_us()));
    // A recording with no rows changes nothing.
    const std::optional<ClockRange> same = joined_range(range, RecordedRows());
    EXPECT_EQ(same->first_ms, range->first_ms);
    EXPECT_EQ(same->last_ms, range->last_ms);

    const ClockSpan wide = following_span(*range, 640);
    EXPECT_EQ(wide.x0_ms, range->first_ms);
    EXPECT_EQ(wide.x1_ms, range->last_ms);
    EXPECT_EQ(wide.pixel_width, 640);

    // A single row: a second around it.
    const ClockSpan lone = following_span({5000, 5000}, 640);
    EXPECT_DOUBLE_EQ(lone.x0_ms, 4500);
    EXPECT_DOUBLE_EQ(lone.x1_ms, 5500);
}

}  // namespace
