/*
 * Builds rows from a clock reading, its seconds since the start and a °C value, and formats clock
 * readings as local date text. A row's text comes from the free functions below, which drop the
 * microseconds: 1,999,999 µs shows as second 1.
 */
#include "RecordedRow.h"

#include <QLocale>

RecordedRow::RecordedRow(std::int64_t time_us, double seconds_since_start, double celsius)
    : time_us_(time_us)
    , seconds_since_start_(seconds_since_start)
    , celsius_(celsius)
{
}

QString RecordedRow::time_text() const
{
    return local_time_text(time_us_);
}

QDateTime local_date_time(std::int64_t time_us)
{
    return QDateTime::fromSecsSinceEpoch(whole_seconds(time_us), Qt::LocalTime);
}

QString local_time_text(std::int64_t time_us)
{
    // The C locale's month names are the English abbreviations.
    return QLocale::c().toString(local_date_time(time_us), QStringLiteral("MMM-dd-yyyy HH:mm:ss"));
}
