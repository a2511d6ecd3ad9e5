#pragma once

#include "PtySensor.h"

#include <QByteArray>
#include <atomic>

// A 115200-baud link carries 11,520 bytes a second (start, 8 data and stop
// bit per byte); at 7 bytes a line ("23.45\r\n") that is about 1,646 lines.
constexpr double full_line_rate = 115200.0 / 10.0 / 7.0;

// The line a sensor sends at the given second: "%.2f\r\n" of a temperature
// that drifts slowly around centre_celsius. The number never depends on the locale.
QByteArray temperature_line(double seconds, double centre_celsius = 23.0);

// Sends temperature lines to the sensor at a steady pace until stop is set.
// A reader that falls behind blocks the sender; after a long block the pace
// starts afresh rather than catching up in a burst.
void stream_temperature_lines(PtySensor& sensor, double lines_per_second, const std::atomic<bool>& stop);
