/*
 * Holds at most one event: a newer offer overwrites it, and take_due alone decides whether it may
 * leave, both for a fresh offer and for a later timer call.
 */
#include "NotificationPacer.h"

std::optional<AlarmEvent> NotificationPacer::offer(const AlarmEvent& event, std::int64_t now_us)
{
    held_ = event;
    return take_due(now_us);
}

std::optional<AlarmEvent> NotificationPacer::take_due(std::int64_t now_us)
{
    if (!held_ || (last_sent_us_ && now_us < *due_us()))
        return std::nullopt;
    last_sent_us_ = now_us;
    return std::exchange(held_, std::nullopt);
}

std::optional<std::int64_t> NotificationPacer::due_us() const
{
    if (!held_)
        return std::nullopt;
    // With nothing sent yet, a held event is due at 0, meaning at once. After a send at 10 s, one
    // held at 30 s is due at 70 s.
    return last_sent_us_ ? *last_sent_us_ + spacing_us : 0;
}
