#include "ClockScaleEngine.h"
#include "ScopedTimeZone.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

double utc_ms(int year, int month, int day, int hour, int minute)
{
    return static_cast<double>(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch());
}

// The axis is divided where Qwt's local-time engine divides it, every tick
// of every kind, in ranges well inside one offset and in ranges near or over
// the zone's changes; scaling a range automatically gives the same too.
TEST(ClockScaleEngine, DividesEveryRangeAsQwtsLocalTimeEngineDoes)
{
    const ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Range {
        const char* what;
        double from_ms;
        double to_ms;
    };
    const double summer_noon = utc_ms(2021, 7, 1, 10, 0);
    const Range ranges[] = {
        {"under a second", summer_noon, summer_noon + 800},
        {"seconds", summer_noon, summer_noon + 20'000},
        {"minutes", summer_noon, summer_noon + 25 * 60'000},
        {"hours", summer_noon, summer_noon + 7 * 3'600'000},
        {"a day over local midnight", utc_ms(2021, 1, 14, 9, 30), utc_ms(2021, 1, 15, 9, 0)},
        {"hours just after the spring change", utc_ms(2021, 3, 28, 1, 10), utc_ms(2021, 3, 28, 9, 0)},
        {"hours the day after the spring change", utc_ms(2021, 3, 29, 0, 20), utc_ms(2021, 3, 29, 9, 0)},
        {"minutes over the spring change", utc_ms(2021, 3, 28, 0, 50), utc_ms(2021, 3, 28, 1, 10)},
        {"hours over the autumn change", utc_ms(2021, 10, 30, 22, 0), utc_ms(2021, 10, 31, 4, 0)},
        {"days", utc_ms(2021, 3, 24, 0, 0), utc_ms(2021, 4, 2, 0, 0)},
        {"months", utc_ms(2021, 1, 1, 0, 0), utc_ms(2021, 12, 1, 0, 0)},
        {"reversed", summer_noon + 20'000, summer_noon},
    };
    const QwtDateScaleEngine qwts(Qt::LocalTime);
    const ClockScaleEngine ours;
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.what);
        const QwtScaleDiv expected = qwts.divideScale(range.from_ms, range.to_ms, 8, 5);
        const QwtScaleDiv got = ours.divideScale(range.from_ms, range.to_ms, 8, 5);
        ASSERT_GE(expected.ticks(QwtScaleDiv::MajorTick).size(), 2);
        for (const auto kind : {QwtScaleDiv::MajorTick, QwtScaleDiv::MediumTick, QwtScaleDiv::MinorTick})
            EXPECT_EQ(got.ticks(kind), expected.ticks(kind)) << "tick kind " << kind;
        EXPECT_EQ(got.interval(), expected.interval());

        double qwts_x1 = range.from_ms, qwts_x2 = range.to_ms, qwts_step = 0;
        double our_x1 = range.from_ms, our_x2 = range.to_ms, our_step = 0;
        qwts.autoScale(8, qwts_x1, qwts_x2, qwts_step);
        ours.autoScale(8, our_x1, our_x2, our_step);
        EXPECT_EQ(our_x1, qwts_x1);
        EXPECT_EQ(our_x2, qwts_x2);
        EXPECT_EQ(our_step, qwts_step);
    }
}

}  // namespace
