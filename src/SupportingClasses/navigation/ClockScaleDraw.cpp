/*
 * Writes each tick's label from one local time, which local_date_time makes by adding the cached
 * offset to UTC. The format follows intervalType, which looks at the major ticks as a whole, so
 * all labels of one division share a format.
 */
#include "ClockScaleDraw.h"

#include <cmath>
#include <qwt_scale_div.h>

ClockScaleDraw::ClockScaleDraw()
    : QwtDateScaleDraw(Qt::LocalTime)
{
    // One line per label: the plot is low.
    setDateFormat(QwtDate::Millisecond, QStringLiteral("hh:mm:ss.zzz"));
    setDateFormat(QwtDate::Second, QStringLiteral("hh:mm:ss"));
    setDateFormat(QwtDate::Minute, QStringLiteral("hh:mm"));
    setDateFormat(QwtDate::Hour, QStringLiteral("hh:mm"));
    setDateFormat(QwtDate::Day, QStringLiteral("ddd dd MMM"));
    setDateFormat(QwtDate::Week, QStringLiteral("dd MMM"));
    setDateFormat(QwtDate::Month, QStringLiteral("MMM yyyy"));
    setDateFormat(QwtDate::Year, QStringLiteral("yyyy"));
}

QDateTime ClockScaleDraw::local_date_time(double value) const
{
    const QDateTime utc = QwtDate::toDateTime(value, Qt::UTC);
    // floor, not truncation, keeps times before 1970 in their own second: -1500 ms gives -2, where
    // a plain cast gives -1.
    const auto seconds = static_cast<std::int64_t>(std::floor(value / 1000.0));
    return utc.toOffsetFromUtc(offsets_.at(seconds));
}

QwtText ClockScaleDraw::label(double value) const
{
    const QDateTime local = local_date_time(value);
    return QwtDate::toString(local, dateFormatOfDate(local, intervalType(scaleDiv())), week0Type());
}

// Qwt's own rule: the coarsest unit every major tick lies on (weeks only
// when they all start one).
QwtDate::IntervalType ClockScaleDraw::intervalType(const QwtScaleDiv& scale_div) const
{
    const QList<double> ticks = scale_div.ticks(QwtScaleDiv::MajorTick);
    if (ticks == typed_ticks_ && !ticks.isEmpty())
        return ticks_type_;
    int type = QwtDate::Year;
    bool aligned_to_weeks = true;
    for (const double tick : ticks) {
        const QDateTime local = local_date_time(tick);
        for (int unit = QwtDate::Second; unit <= type; ++unit) {
            if (QwtDate::floor(local, static_cast<QwtDate::IntervalType>(unit)) == local)
                continue;
            // Missing a week start does not rule out months, as the 1st may fall midweek, so the
            // loop goes on to test Month.
            if (unit == QwtDate::Week) {
                aligned_to_weeks = false;
            } else {
                // Ticks at 10:00 and 10:30: the second is no whole hour, so the type drops to
                // Minute and later ticks are tested no further.
                type = unit - 1;
                break;
            }
        }
        if (type == QwtDate::Millisecond)
            break;
    }
    if (type == QwtDate::Week && !aligned_to_weeks)
        type = QwtDate::Day;
    typed_ticks_ = ticks;
    ticks_type_ = static_cast<QwtDate::IntervalType>(type);
    return ticks_type_;
}
