#include "ClockRanges.h"
#include "ClockScaleEngine.h"
#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

// The axis is divided where Qwt's local-time engine divides it, every tick
// of every kind, in ranges well inside one offset and in ranges near or over
// the zone's changes; scaling a range automatically gives the same too.
TEST(ClockScaleEngine, DividesEveryRangeAsQwtsLocalTimeEngineDoes)
{
    const ScopedTimeZone berlin(berlin_rule);
    const QwtDateScaleEngine qwts(Qt::LocalTime);
    const ClockScaleEngine ours;
    for (const ClockRange& range : clock_test_ranges()) {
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
