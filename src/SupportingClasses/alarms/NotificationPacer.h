#pragma once

#include "AlarmMonitor.h"

#include <cstdint>
#include <optional>
#include <utility>

// Desktop notifications of one sensor, at most one a minute. An alarm that
// starts or ends sooner is held, only the latest, and goes out when the
// minute is over, so the last notification always tells how things stand.
// The window shows every alarm regardless.
class NotificationPacer {
public:
    static constexpr std::int64_t spacing_us = 60'000'000;

    // The event to notify now, or none when it is held.
    std::optional<AlarmEvent> offer(const AlarmEvent& event, std::int64_t now_us);
    // The held event once its time has come.
    std::optional<AlarmEvent> take_due(std::int64_t now_us);
    std::optional<std::int64_t> due_us() const;

private:
    std::optional<std::int64_t> last_sent_us_;
    std::optional<AlarmEvent> held_;
};
