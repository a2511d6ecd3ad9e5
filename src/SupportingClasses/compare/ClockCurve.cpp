/*
 * Translates between the shared clock axis in milliseconds and one recording's own seconds, so
 * that visible_curve can serve the comparison plot too. It also merges the recordings' time ranges
 * and turns the result into the span to show.
 */
#include "ClockCurve.h"

#include "TimeAxis.h"

#include <algorithm>

namespace {

constexpr double narrowest_ms = 1000;

}  // namespace

double clock_ms(std::int64_t time_us)
{
    return static_cast<double>(time_us) / 1e3;
}

VisibleCurve clock_curve(const RecordedRows& rows, const RowPyramid& pyramid,
                         const std::vector<std::size_t>& stretch_start_rows, std::int64_t start_us,
                         const ClockSpan& span, TemperatureUnit unit)
{
    const TimeAxisMapping axis = TimeAxisMapping::clock_time(start_us);
    // The span is converted into the recording's seconds for picking the rows, and the resulting x
    // values are converted back below with the same mapping.
    const ViewSpan view{axis.seconds(span.x0_ms), axis.seconds(span.x1_ms), span.pixel_width};
    VisibleCurve curve = visible_curve(rows, pyramid, stretch_start_rows, view, unit);
    for (double& x : curve.x)
        x = axis.axis_x(x);
    return curve;
}

std::optional<ClockRange> joined_range(const std::optional<ClockRange>& range, const RecordedRows& rows)
{
    // An empty recording leaves the range as it was; front() and back() need at least one row.
    if (rows.empty())
        return range;
    const ClockRange own{clock_ms(rows.front().time_us()), clock_ms(rows.back().time_us())};
    if (!range)
        return own;
    return ClockRange{std::min(range->first_ms, own.first_ms), std::max(range->last_ms, own.last_ms)};
}

ClockSpan following_span(const ClockRange& range, int pixel_width)
{
    // The shortfall is split evenly, keeping the rows centred: a range of 400 ms lacks 600 and
    // grows by 300 on each side. A range of a second or more is unchanged.
    const double missing = std::max(0.0, narrowest_ms - (range.last_ms - range.first_ms));
    return {range.first_ms - missing / 2, range.last_ms + missing / 2, pixel_width};
}
