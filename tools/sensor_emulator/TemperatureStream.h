#pragma once

#include "PtySensor.h"

#include <QByteArray>
#include <atomic>
#include <random>

// A 115200-baud link carries 11,520 bytes a second (start, 8 data and stop
// bit per byte); at 7 bytes a line ("23.45\r\n") that is about 1,646 lines.
constexpr double full_line_rate = 115200.0 / 10.0 / 7.0;

// The line a sensor sends at the given second: "%.2f\r\n" of a temperature
// that drifts slowly around centre_celsius. The number never depends on the locale.
QByteArray temperature_line(double seconds, double centre_celsius = 23.0);

// What a streamed sensor reads. A real sensor's last digit moves on nearly
// every line, so that is what the benchmarks measure by default; a constant
// reading ("23.00" on every line) shows what repeated readings cost.
enum class Readings { changing, constant };

// The lines a streamed sensor sends, one after another.
class TemperatureReadings {
public:
    explicit TemperatureReadings(Readings readings);

    // The line at the given second: the slow drift of temperature_line with
    // noise of up to ±0.04 °C, or the constant reading.
    QByteArray line_at(double seconds);

private:
    Readings readings_;
    std::minstd_rand noise_source_;
    std::uniform_real_distribution<double> noise_{-0.04, 0.04};
};

// Sends temperature lines to the sensor at a steady pace until stop is set.
// A reader that falls behind blocks the sender; after a long block the pace
// starts afresh rather than catching up in a burst.
void stream_temperature_lines(PtySensor& sensor, double lines_per_second, const std::atomic<bool>& stop,
                              Readings readings = Readings::changing);
