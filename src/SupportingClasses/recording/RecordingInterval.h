#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The microseconds a recording interval's text stands for ("100ms", "1s",
// "10s" = 10.1 s, "1m", "10m", "1h"), or nothing for any other text.
std::optional<std::int64_t> recording_interval_us(const QString& interval_text);
