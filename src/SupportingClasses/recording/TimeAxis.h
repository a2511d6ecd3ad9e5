#pragma once

#include <cstdint>

// Where a recording's seconds since start lie on a plot's time axis: the
// seconds themselves, or local clock time as milliseconds since the epoch,
// which QwtDateScaleDraw and QwtDateScaleEngine read.
struct TimeAxisMapping {
    double origin = 0;
    double per_second = 1;

    static TimeAxisMapping seconds_since_start() { return {}; }
    static TimeAxisMapping clock_time(std::int64_t start_us)
    {
        return {static_cast<double>(start_us) / 1000.0, 1000.0};
    }

    double axis_x(double seconds) const { return origin + seconds * per_second; }
    double seconds(double axis_x) const { return (axis_x - origin) / per_second; }
};
