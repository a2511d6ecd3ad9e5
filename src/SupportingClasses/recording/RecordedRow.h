#pragma once

#include "MeasurementText.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

// The seconds between two readings of one clock, at microsecond resolution:
// how a row's seconds since start are made from its arrival and the start.
inline double seconds_between_us(std::int64_t earlier_us, std::int64_t later_us)
{
    return static_cast<double>(later_us - earlier_us) / 1e6;
}

// A clock reading's whole seconds since the epoch (rounded down).
inline std::int64_t whole_seconds(std::int64_t time_us)
{
    constexpr std::int64_t per_second = 1'000'000;
    return time_us / per_second - (time_us % per_second < 0 ? 1 : 0);
}

// The local time of a clock reading, to the whole second (as its time text shows it).
QDateTime local_date_time(std::int64_t time_us);

// "%b-%d-%Y %H:%M:%S" in local time, English month whatever the locale.
QString local_time_text(std::int64_t time_us);

// One recorded reading. Recordings grow without limit, so a row keeps only
// what cannot be derived: the reading's time as a number (its text is made
// when read) and the °C value (°F is computed from it when read).
class RecordedRow {
public:
    RecordedRow(std::int64_t time_us, double seconds_since_start, double celsius);

    // "%b-%d-%Y %H:%M:%S" in local time, English month whatever the locale.
    QString time_text() const;
    std::int64_t time_us() const { return time_us_; }
    double seconds_since_start() const { return seconds_since_start_; }
    double celsius() const { return celsius_; }
    double fahrenheit() const { return celsius_to_fahrenheit(celsius_); }

private:
    std::int64_t time_us_;
    double seconds_since_start_;
    double celsius_;
};
