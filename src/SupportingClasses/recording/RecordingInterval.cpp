#include "RecordingInterval.h"

std::optional<double> recording_interval_seconds(const QString& interval_text)
{
    if (interval_text == QLatin1String("100ms"))
        return 0.1;
    if (interval_text == QLatin1String("1s"))
        return 1.0;
    if (interval_text == QLatin1String("10s"))
        return 10.1;
    if (interval_text == QLatin1String("1m"))
        return 60.0;
    if (interval_text == QLatin1String("10m"))
        return 600.0;
    if (interval_text == QLatin1String("1h"))
        return 3600.0;
    return std::nullopt;
}
