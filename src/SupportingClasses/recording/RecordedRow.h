#pragma once

#include "MeasurementText.h"

#include <QString>
#include <cstdint>

// One recorded reading. Recordings grow without limit, so a row keeps only
// what cannot be derived: the reading's time as a number (its text is made
// when read) and the °C value (°F is computed from it when read).
class RecordedRow {
public:
    RecordedRow(std::int64_t time_us, double seconds_since_start, double celsius);

    // "%b-%d-%Y %H:%M:%S" in local time, English month whatever the locale.
    QString time_text() const;
    std::int64_t time_us() const { return m_time_us; }
    double seconds_since_start() const { return m_seconds_since_start; }
    double celsius() const { return m_celsius; }
    double fahrenheit() const { return celsius_to_fahrenheit(m_celsius); }

private:
    std::int64_t m_time_us;
    double m_seconds_since_start;
    double m_celsius;
};
