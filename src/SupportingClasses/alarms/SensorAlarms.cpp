/*
 * Turns what the alarm monitor reports into one signal per event and paced desktop notifications.
 * Readings, link changes, new limits and the timer all end in handle(), which emits, offers the
 * event to the pacer and then arms the single-shot timer again for whichever of monitor and pacer
 * needs waking first.
 */
#include "SensorAlarms.h"

#include <algorithm>

SensorAlarms::SensorAlarms(const Clock& clock, DesktopNotifier& notifier, const QString& sensor_name,
                           const AlarmLimits& limits, QObject* parent)
    : QObject(parent)
    , clock_(clock)
    , notifier_(notifier)
    , sensor_name_(sensor_name)
    , monitor_(clock, limits)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SensorAlarms::time_passed);
}

void SensorAlarms::set_sensor(const QString& sensor_name, const AlarmLimits& limits)
{
    sensor_name_ = sensor_name;
    handle(monitor_.set_limits(limits));
}

void SensorAlarms::reading(double calibrated_c, std::int64_t time_us)
{
    handle(monitor_.reading(calibrated_c, time_us));
}

void SensorAlarms::link_lost()
{
    handle(monitor_.link_lost());
}

void SensorAlarms::link_back()
{
    handle(monitor_.link_back());
}

void SensorAlarms::handle(const std::vector<AlarmEvent>& events)
{
    for (const AlarmEvent& event : events) {
        emit alarm_changed_signal(event);
        send(pacer_.offer(event, clock_.now_us()));
    }
    arm_timer();
}

void SensorAlarms::time_passed()
{
    // The held event goes out before check() runs, as a new event from there would replace it in
    // the pacer. handle() arms the timer again even when check() returns no events.
    send(pacer_.take_due(clock_.now_us()));
    handle(monitor_.check());
}

void SensorAlarms::send(const std::optional<AlarmEvent>& event)
{
    if (event)
        notifier_.notify(notification_text(sensor_name_, *event, unit_), event->edge == AlarmEdge::Start);
}

void SensorAlarms::arm_timer()
{
    std::optional<std::int64_t> next_us = monitor_.next_check_us();
    if (const std::optional<std::int64_t> due_us = pacer_.due_us())
        next_us = next_us ? std::min(*next_us, *due_us) : *due_us;
    if (!next_us) {
        timer_.stop();
        return;
    }
    // Rounded up so the timer does not aim short of the due time: 1500 us left gives 2 ms. A time
    // already past gives 0; a longer wait is cut to a minute, after which time_passed arms the
    // timer again.
    const std::int64_t wait_ms = (*next_us - clock_.now_us() + 999) / 1000;
    timer_.start(static_cast<int>(std::clamp<std::int64_t>(wait_ms, 0, 60'000)));
}
