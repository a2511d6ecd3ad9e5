/*
 * Computes the figures of a time range and words them. The range becomes a span of row numbers,
 * the pyramid sums up that span in °C, and the figures are converted last.
 */
#include "RangeStatistics.h"

#include "RowLookup.h"

RangeStatistics range_statistics(const RecordedRows& rows, const RowPyramid& pyramid, double x0, double x1,
                                 TemperatureUnit unit)
{
    const RowSpan span = rows_within(rows, x0, x1);
    const RowSummary summary = pyramid.summarize(rows, span.first, span.last);
    RangeStatistics statistics;
    statistics.rows = span.size();
    statistics.finite_rows = summary.finite_rows;
    // Without a finite value the mean would divide by zero, so the figures keep their zeros.
    if (summary.finite_rows > 0) {
        statistics.lowest = in_unit(summary.lowest, unit);
        statistics.highest = in_unit(summary.highest, unit);
        // Averaged in °C and converted once, instead of converting every row.
        statistics.mean = in_unit(summary.sum / summary.finite_rows, unit);
    }
    return statistics;
}

QString statistics_text(const RangeStatistics& statistics, TemperatureUnit unit)
{
    // Counts all rows in the range, including those without a finite value.
    const QString rows =
        QString::number(statistics.rows) + (statistics.rows == 1 ? QStringLiteral(" row") : QStringLiteral(" rows"));
    if (statistics.finite_rows == 0)
        return rows;
    const auto value = [&](const char* name, double figure) {
        return QLatin1String(name) + QLatin1Char(' ') + QString::number(figure, 'f', 2) + QLatin1Char(' ')
            + unit_symbol(unit) + QStringLiteral(" \u00b7 ");
    };
    return value("min", statistics.lowest) + value("max", statistics.highest) + value("mean", statistics.mean) + rows;
}
