#include "ClockRanges.h"
#include "ClockScaleDraw.h"
#include "ScopedTimeZone.h"

#include <gtest/gtest.h>
#include <qwt_date_scale_engine.h>

namespace {

// The labels are Qwt's own local-time labels, across the zone's changes of
// offset too: the axis is divided as the plot divides it, and each major
// tick is labelled by both draws.
TEST(ClockScaleDraw, LabelsEveryTickAsQwtsLocalTimeDrawDoes)
{
    const ScopedTimeZone berlin(berlin_rule);
    QwtDateScaleEngine engine(Qt::LocalTime);
    for (const ClockRange& range : clock_test_ranges()) {
        ClockScaleDraw ours;
        QwtDateScaleDraw qwts(Qt::LocalTime);
        for (int type = QwtDate::Millisecond; type <= QwtDate::Year; ++type)
            qwts.setDateFormat(static_cast<QwtDate::IntervalType>(type),
                               ours.dateFormat(static_cast<QwtDate::IntervalType>(type)));
        const QwtScaleDiv division = engine.divideScale(range.from_ms, range.to_ms, 8, 5);
        ours.setScaleDiv(division);
        qwts.setScaleDiv(division);
        const QList<double> ticks = division.ticks(QwtScaleDiv::MajorTick);
        ASSERT_GE(ticks.size(), 2) << range.what;
        for (const double tick : ticks)
            EXPECT_EQ(ours.label(tick).text(), qwts.label(tick).text()) << range.what << " at " << tick;
    }
}

}  // namespace
