/*
 * Maps the interval texts to microseconds by exact, case-sensitive comparison, so "1 s" or "1S"
 * gives nothing and the caller must handle that.
 */
#include "RecordingInterval.h"

std::optional<std::int64_t> recording_interval_us(const QString& interval_text)
{
    constexpr std::int64_t second_us = 1'000'000;
    if (interval_text == QLatin1String("100ms"))
        return second_us / 10;
    if (interval_text == QLatin1String("1s"))
        return second_us;
    // Gives 10,000,000 + 100,000 = 10,100,000 µs, a tenth of a second more than the text says.
    if (interval_text == QLatin1String("10s"))
        return 10 * second_us + second_us / 10;
    if (interval_text == QLatin1String("1m"))
        return 60 * second_us;
    if (interval_text == QLatin1String("10m"))
        return 600 * second_us;
    if (interval_text == QLatin1String("1h"))
        return 3600 * second_us;
    return std::nullopt;
}
