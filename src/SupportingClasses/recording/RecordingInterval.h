#pragma once

#include <QString>
#include <optional>

// The seconds a recording interval's text stands for ("100ms", "1s", "10s",
// "1m", "10m", "1h"), or nothing for any other text. A reading is taken when
// more than this has passed since the last one taken.
std::optional<double> recording_interval_seconds(const QString& interval_text);
