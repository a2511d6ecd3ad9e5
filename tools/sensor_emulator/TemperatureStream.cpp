#include "TemperatureStream.h"

#include <chrono>
#include <cmath>
#include <thread>

QByteArray temperature_line(double seconds, double centre_celsius)
{
    constexpr double pi = 3.14159265358979323846;
    const double celsius = centre_celsius + 1.5 * std::sin(2.0 * pi * seconds / 600.0);
    // QByteArray::number always writes a point, whatever the locale.
    return QByteArray::number(celsius, 'f', 2) + "\r\n";
}

void stream_temperature_lines(PtySensor& sensor, double lines_per_second, const std::atomic<bool>& stop)
{
    using clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / lines_per_second));
    const auto start = clock::now();
    auto next = start;
    while (!stop.load()) {
        sensor.send(temperature_line(std::chrono::duration<double>(clock::now() - start).count()));
        next += period;
        // Makes up for the sleeps' overshoot, but not for a stretch the
        // reader held the sender back.
        const auto now = clock::now();
        if (now - next > std::chrono::milliseconds(100))
            next = now;
        std::this_thread::sleep_until(next);
    }
}
