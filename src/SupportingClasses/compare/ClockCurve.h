#pragma once

#include "RecordedRows.h"
#include "RowPyramid.h"
#include "TemperatureUnit.h"
#include "VisibleCurve.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Recordings side by side share one clock-time axis, whose x is milliseconds
// since the epoch (as QwtDate reads it); each recording counts its rows in
// seconds since its own start.
double clock_ms(std::int64_t time_us);

// What the plot shows: clock time from x0_ms to x1_ms across pixel_width
// columns of pixels.
struct ClockSpan {
    double x0_ms = 0;
    double x1_ms = 0;
    int pixel_width = 0;
};

// The curve of one recording (begun at start_us) within the span, drawn from
// every row as visible_curve draws it, with x in clock milliseconds.
VisibleCurve clock_curve(const RecordedRows& rows, const RowPyramid& pyramid,
                         const std::vector<std::size_t>& stretch_start_rows, std::int64_t start_us,
                         const ClockSpan& span, TemperatureUnit unit);

// The clock times of the first and last row of recordings taken together.
struct ClockRange {
    double first_ms = 0;
    double last_ms = 0;
};
std::optional<ClockRange> joined_range(const std::optional<ClockRange>& range, const RecordedRows& rows);

// What a plot following its recordings shows: all of them, and a second at
// least, so a lone row is not a range of no width.
ClockSpan following_span(const ClockRange& range, int pixel_width);
