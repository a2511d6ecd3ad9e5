/*
 * Checks the lookup of rows by their seconds since the start, and the readout and marker texts
 * made from them. The lookups are held against a plain forward scan and against four rows whose
 * answers can be worked out by hand. The texts are compared whole, with the time zone pinned first
 * because the readout shows local clock time.
 */
#include "Recordings.h"
#include "RowLookup.h"
#include "ScopedTimeZone.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

TEST(RowLookupTest, FirstRowFromAgreesWithABinarySearchFromAnyStart)
{
    const RecordedRows rows = test_recordings::wandering(20'000);
    for (std::size_t from : {0, 1, 63, 9'999, 19'999, 20'000}) {
        for (double x : {-1.0, 0.05, 0.1, 123.4567, 999.95, 1500.0, 1999.99, 2500.0}) {
            // The answer never lies before from, even when earlier rows already reach x: x = -1
            // gives from itself, and from = 20'000 gives the row count.
            std::size_t expected = from;
            while (expected < rows.size() && rows[expected].seconds_since_start() < x)
                ++expected;
            EXPECT_EQ(first_row_from(rows, x, from, rows.size()), expected) << from << " " << x;
        }
    }
}

TEST(RowLookupTest, NearestRowAndRowsWithin)
{
    RecordedRows rows;
    for (double seconds : {1.0, 2.0, 4.0, 4.5})
        rows.emplace_back(0, seconds, 20.0);
    // A tie goes to the earlier row: 1.5 lies 0.5 from both 1.0 and 2.0 and gives row 0.
    const struct {
        double x;
        std::size_t nearest;
    } cases[] = {{-5.0, 0}, {1.0, 0}, {1.4, 0}, {1.5, 0}, {1.6, 1}, {3.0, 1}, {3.1, 2}, {4.3, 3}, {99.0, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(nearest_row(rows, c.x), c.nearest) << c.x;
    EXPECT_EQ(nearest_row(RecordedRows(), 1.0), std::nullopt);

    EXPECT_EQ(rows_within(rows, 2.0, 4.0).first, 1u);
    EXPECT_EQ(rows_within(rows, 2.0, 4.0).last, 3u);  // both edges belong to the range
    EXPECT_EQ(rows_within(rows, 2.1, 3.9).size(), 0u);
    EXPECT_EQ(rows_within(rows, 5.0, 9.0).size(), 0u);
}

TEST(RowLookupTest, ReadoutShowsClockTimeSecondsAndValueInTheUnit)
{
    const ScopedTimeZone zone(central_european_time);
    const std::int64_t at = QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9), Qt::OffsetFromUTC, 3600).toMSecsSinceEpoch();
    // The stamp is in microseconds. 999'999 of them stay within second 09, so the clock time is
    // cut, not rounded.
    const RecordedRow a(at * 1000 + 999'999, 125.3, 23.45);
    const RecordedRow b(at * 1000 + 12'500'000, 137.8, 24.7);
    EXPECT_EQ(readout_text(a, TemperatureUnit::Celsius),
              QStringLiteral("14:07:09 \u00b7 125.3 s \u00b7 23.45 \u00b0C"));
    EXPECT_EQ(readout_text(a, TemperatureUnit::Fahrenheit),
              QStringLiteral("14:07:09 \u00b7 125.3 s \u00b7 74.21 \u00b0F"));
    EXPECT_EQ(readout_text(b, TemperatureUnit::Celsius),
              QStringLiteral("14:07:21 \u00b7 137.8 s \u00b7 24.70 \u00b0C"));
    // A difference of temperatures scales by 1.8 and takes no offset of 32.
    EXPECT_EQ(marker_difference_text(a, b, TemperatureUnit::Fahrenheit),
              QStringLiteral("\u0394t 12.5 s \u00b7 \u0394T 2.25 \u00b0F"));
    // Second minus first, so swapping them turns both signs. The stamps lie 11.500001 s apart, so
    // 12.5 can only come from the seconds, 137.8 - 125.3.
    EXPECT_EQ(marker_difference_text(b, a, TemperatureUnit::Celsius),
              QStringLiteral("\u0394t -12.5 s \u00b7 \u0394T -1.25 \u00b0C"));
}

}  // namespace
