#include "ClockScaleDraw.h"
#include "ScopedTimeZone.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <qwt_date_scale_engine.h>

namespace {

// Milliseconds since the epoch of a UTC time.
double utc_ms(int year, int month, int day, int hour, int minute)
{
    return static_cast<double>(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch());
}

// The labels are Qwt's own local-time labels, across the zone's changes of
// offset too: the axis is divided as the plot divides it, and each major
// tick is labelled by both draws.
TEST(ClockScaleDraw, LabelsEveryTickAsQwtsLocalTimeDrawDoes)
{
    const ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Range {
        const char* what;
        double from_ms;
        double to_ms;
    };
    const Range ranges[] = {
        {"seconds", utc_ms(2021, 7, 1, 12, 0), utc_ms(2021, 7, 1, 12, 0) + 20'000},
        {"under a second", utc_ms(2021, 7, 1, 12, 0), utc_ms(2021, 7, 1, 12, 0) + 800},
        {"minutes over the spring change", utc_ms(2021, 3, 28, 0, 50), utc_ms(2021, 3, 28, 1, 10)},
        {"hours over the spring change", utc_ms(2021, 3, 27, 20, 0), utc_ms(2021, 3, 28, 6, 0)},
        {"hours over the autumn change", utc_ms(2021, 10, 30, 22, 0), utc_ms(2021, 10, 31, 4, 0)},
        {"days", utc_ms(2021, 3, 24, 0, 0), utc_ms(2021, 4, 2, 0, 0)},
        {"weeks", utc_ms(2021, 3, 1, 0, 0), utc_ms(2021, 5, 1, 0, 0)},
        {"months", utc_ms(2021, 1, 1, 0, 0), utc_ms(2021, 12, 1, 0, 0)},
        {"years", utc_ms(2015, 1, 1, 0, 0), utc_ms(2024, 1, 1, 0, 0)},
    };
    QwtDateScaleEngine engine(Qt::LocalTime);
    for (const Range& range : ranges) {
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
