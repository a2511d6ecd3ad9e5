/*
 * Checks the figures range_statistics gives for a span of seconds, taken from rows and a
 * RowPyramid that has first caught up with them. A recording of six rows covers the ends of a
 * range, both units and values that are not finite. A long one is compared with a plain scan.
 */
#include "RangeStatistics.h"
#include "Recordings.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(RangeStatisticsTest, FiguresOfTheRangeInEitherUnitLeavingOutWhatIsNoNumber)
{
    RecordedRows rows;
    const double values[] = {10, 30, std::numeric_limits<double>::infinity(), 20, -5, 40};
    for (int i = 0; i < 6; ++i)
        rows.emplace_back(0, i * 1.0, values[i]);
    RowPyramid pyramid;
    pyramid.catch_up(rows);

    // Both ends belong to the range, so it holds 30, infinity and 20. Infinity counts as a row but
    // not as a finite one, and the mean is (30 + 20) / 2 = 25.
    const RangeStatistics celsius = range_statistics(rows, pyramid, 1.0, 3.0, TemperatureUnit::Celsius);
    EXPECT_EQ(celsius.rows, 3u);
    EXPECT_EQ(celsius.finite_rows, 2u);
    EXPECT_EQ(celsius.lowest, 20.0);
    EXPECT_EQ(celsius.highest, 30.0);
    EXPECT_EQ(celsius.mean, 25.0);
    EXPECT_EQ(statistics_text(celsius, TemperatureUnit::Celsius),
              QStringLiteral("min 20.00 \u00b0C \u00b7 max 30.00 \u00b0C \u00b7 mean 25.00 \u00b0C \u00b7 3 rows"));

    // Reaches past both ends and takes all six rows. The five finite values add up to 95, a mean
    // of 19 before conversion.
    const RangeStatistics fahrenheit = range_statistics(rows, pyramid, -1.0, 9.0, TemperatureUnit::Fahrenheit);
    EXPECT_EQ(fahrenheit.rows, 6u);
    EXPECT_DOUBLE_EQ(fahrenheit.lowest, 23.0);
    EXPECT_DOUBLE_EQ(fahrenheit.highest, 104.0);
    EXPECT_DOUBLE_EQ(fahrenheit.mean, 19.0 * 1.8 + 32);

    // With no finite value there is no min, max or mean to show, so the text is the row count
    // alone.
    const RangeStatistics only_infinity = range_statistics(rows, pyramid, 1.5, 2.5, TemperatureUnit::Celsius);
    EXPECT_EQ(only_infinity.rows, 1u);
    EXPECT_EQ(statistics_text(only_infinity, TemperatureUnit::Celsius), QStringLiteral("1 row"));
}

TEST(RangeStatisticsTest, AWideRangeAgreesWithAScan)
{
    // Row 222,222 lies near 22,222 s, inside the range, and its 99 stands above the others, which
    // reach 20 + 40 * 0.25 = 30 at most.
    const RecordedRows rows = test_recordings::wandering(300'000, 222'222, 99.0);
    RowPyramid pyramid;
    pyramid.catch_up(rows);
    const RangeStatistics statistics = range_statistics(rows, pyramid, 100.0, 29'000.0, TemperatureUnit::Celsius);
    std::size_t count = 0;
    double sum = 0;
    double lowest = 1e9;
    for (const RecordedRow& row : rows) {
        if (row.seconds_since_start() < 100.0 || row.seconds_since_start() > 29'000.0)
            continue;
        ++count;
        sum += row.celsius();
        lowest = std::min(lowest, row.celsius());
    }
    EXPECT_EQ(statistics.rows, count);
    EXPECT_EQ(statistics.lowest, lowest);
    EXPECT_EQ(statistics.highest, 99.0);
    // Adding in another order can round differently, so the mean gets a tolerance, while count and
    // extremes must match exactly.
    EXPECT_NEAR(statistics.mean, sum / count, 1e-9);
}

}  // namespace
