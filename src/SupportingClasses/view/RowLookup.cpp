/*
 * Finds rows by time and words what is read off them. The range and nearest-row lookups both rest
 * on first_row_from, which relies on the rows ascending in seconds; out of order, its halving
 * could discard the wrong half.
 */
#include "RowLookup.h"

#include <QDateTime>
#include <QLocale>

std::size_t first_row_from(const RecordedRows& rows, double x, std::size_t from, std::size_t last)
{
    const auto before = [&](std::size_t row) { return rows[row].seconds_since_start() < x; };
    // Gallop: rows [from, low) are before x, and x lies at or before row high.
    std::size_t low = from;
    std::size_t step = 1;
    std::size_t high = from;
    // Probes from, then 1, 2, 4, 8 rows on. For a row 5 on, the probe at 4 is still before x and
    // the one at 8 is not, leaving [5, 8) to halve.
    while (high < last && before(high)) {
        low = high + 1;
        high = from + step;
        step *= 2;
    }
    // The last jump may overshoot the end; last itself is not read, and is the result when every
    // row is before x.
    if (high > last)
        high = last;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (before(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

RowSpan rows_within(const RecordedRows& rows, double x0, double x1)
{
    const std::size_t first = first_row_from(rows, x0, 0, rows.size());
    // Searching on from first keeps last from falling below it, so x1 < x0 gives an empty span.
    std::size_t last = first_row_from(rows, x1, first, rows.size());
    // The search stops at a row exactly at x1, which belongs to the closed range and is stepped
    // over here.
    while (last < rows.size() && rows[last].seconds_since_start() <= x1)
        ++last;
    return {first, last};
}

std::optional<std::size_t> nearest_row(const RecordedRows& rows, double x)
{
    if (rows.empty())
        return std::nullopt;
    const std::size_t after = first_row_from(rows, x, 0, rows.size());
    if (after == 0)
        return after;
    if (after == rows.size())
        return after - 1;
    const double before_distance = x - rows[after - 1].seconds_since_start();
    const double after_distance = rows[after].seconds_since_start() - x;
    return after_distance < before_distance ? after : after - 1;
}

namespace {

const QString separator = QStringLiteral(" \u00b7 ");

QString seconds_text(double seconds)
{
    return QString::number(seconds, 'f', 1) + QStringLiteral(" s");
}

QString temperature_text(double value, TemperatureUnit unit)
{
    return QString::number(value, 'f', 2) + QLatin1Char(' ') + unit_symbol(unit);
}

}  // namespace

QString readout_text(const RecordedRow& row, TemperatureUnit unit)
{
    const QString clock = QLocale::c().toString(local_date_time(row.time_us()), QStringLiteral("HH:mm:ss"));
    return clock + separator + seconds_text(row.seconds_since_start()) + separator
        + temperature_text(in_unit(row.celsius(), unit), unit);
}

QString marker_difference_text(const RecordedRow& a, const RecordedRow& b, TemperatureUnit unit)
{
    // Both values are converted before subtracting, so the zero point of °F cancels out: 20 and
    // 21.25 °C differ by 2.25 °F.
    return QStringLiteral("\u0394t ") + seconds_text(b.seconds_since_start() - a.seconds_since_start()) + separator
        + QStringLiteral("\u0394T ") + temperature_text(in_unit(b.celsius(), unit) - in_unit(a.celsius(), unit), unit);
}
