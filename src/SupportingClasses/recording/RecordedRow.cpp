#include "RecordedRow.h"

#include <QDateTime>
#include <QLocale>

namespace {

std::int64_t whole_seconds(std::int64_t time_us)
{
    constexpr std::int64_t per_second = 1'000'000;
    return time_us / per_second - (time_us % per_second < 0 ? 1 : 0);
}

}  // namespace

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

QString local_time_text(std::int64_t time_us)
{
    // The C locale's month names are the English abbreviations.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(whole_seconds(time_us), Qt::LocalTime);
    return QLocale::c().toString(local, QStringLiteral("MMM-dd-yyyy HH:mm:ss"));
}
