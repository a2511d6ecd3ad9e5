#pragma once

#include <QDateTime>
#include <vector>

// Clock-time ranges for the axis tests, in a zone that changes its offset
// twice a year (Berlin's rule, no zone files needed).
constexpr const char* berlin_rule = "CET-1CEST,M3.5.0,M10.5.0/3";

// Milliseconds since the epoch of a UTC time.
inline double utc_ms(int year, int month, int day, int hour, int minute)
{
    return static_cast<double>(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch());
}

struct ClockRange {
    const char* what;
    double from_ms;
    double to_ms;
};

// Ranges well inside one offset, near the zone's changes and over them, from
// under a second to years.
inline std::vector<ClockRange> clock_test_ranges()
{
    const double summer_noon = utc_ms(2021, 7, 1, 10, 0);
    return {
        {"under a second", summer_noon, summer_noon + 800},
        {"seconds", summer_noon, summer_noon + 20'000},
        {"minutes", summer_noon, summer_noon + 25 * 60'000},
        {"hours", summer_noon, summer_noon + 7 * 3'600'000},
        {"a day over local midnight", utc_ms(2021, 1, 14, 9, 30), utc_ms(2021, 1, 15, 9, 0)},
        {"hours just after the spring change", utc_ms(2021, 3, 28, 1, 10), utc_ms(2021, 3, 28, 9, 0)},
        {"hours the day after the spring change", utc_ms(2021, 3, 29, 0, 20), utc_ms(2021, 3, 29, 9, 0)},
        {"minutes over the spring change", utc_ms(2021, 3, 28, 0, 50), utc_ms(2021, 3, 28, 1, 10)},
        {"hours over the spring change", utc_ms(2021, 3, 27, 20, 0), utc_ms(2021, 3, 28, 6, 0)},
        {"hours over the autumn change", utc_ms(2021, 10, 30, 22, 0), utc_ms(2021, 10, 31, 4, 0)},
        {"days", utc_ms(2021, 3, 24, 0, 0), utc_ms(2021, 4, 2, 0, 0)},
        {"weeks", utc_ms(2021, 3, 1, 0, 0), utc_ms(2021, 5, 1, 0, 0)},
        {"months", utc_ms(2021, 1, 1, 0, 0), utc_ms(2021, 12, 1, 0, 0)},
        {"years", utc_ms(2015, 1, 1, 0, 0), utc_ms(2024, 1, 1, 0, 0)},
        {"reversed", summer_noon + 20'000, summer_noon},
    };
}
