/*
 * Computes a temperature for a moment in time, formats it as a line and sends such lines at a
 * given rate. The value depends on elapsed time rather than on a line count, so a held-back sender
 * resumes at the current point of the drift.
 */
#include "TemperatureStream.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

constexpr double centre = 23.0;

double drifting_celsius(double seconds, double centre_celsius)
{
    constexpr double pi = 3.14159265358979323846;
    // One full swing takes 600 seconds: around 23.0 the value peaks at 24.5 after 150 seconds and
    // bottoms at 21.5 after 450.
    return centre_celsius + 1.5 * std::sin(2.0 * pi * seconds / 600.0);
}

// QByteArray::number always writes a point, whatever the locale.
QByteArray line_of(double celsius)
{
    return QByteArray::number(celsius, 'f', 2) + "\r\n";
}

}  // namespace

QByteArray temperature_line(double seconds, double centre_celsius)
{
    return line_of(drifting_celsius(seconds, centre_celsius));
}

TemperatureReadings::TemperatureReadings(Readings readings)
    : readings_(readings)
{
}

QByteArray TemperatureReadings::line_at(double seconds)
{
    if (readings_ == Readings::constant)
        return line_of(centre);
    return line_of(drifting_celsius(seconds, centre) + noise_(noise_source_));
}

void stream_temperature_lines(PtySensor& sensor, double lines_per_second, const std::atomic<bool>& stop,
                              Readings readings)
{
    using clock = std::chrono::steady_clock;
    // 10 lines a second give a period of 100 ms; the rate must be above zero.
    const auto period =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / lines_per_second));
    TemperatureReadings lines(readings);
    const auto start = clock::now();
    auto next = start;
    while (!stop.load()) {
        sensor.send(lines.line_at(std::chrono::duration<double>(clock::now() - start).count()));
        next += period;
        // Makes up for the sleeps' overshoot, but not for a stretch the
        // reader held the sender back.
        const auto now = clock::now();
        if (now - next > std::chrono::milliseconds(100))
            next = now;
        // A deadline already past returns at once, which is how small delays are made up.
        std::this_thread::sleep_until(next);
    }
}
