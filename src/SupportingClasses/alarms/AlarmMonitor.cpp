/*
 * Turns one sensor's readings and link changes into start and end events for a low limit, a high
 * limit and a lost sensor. reading() passes a value through judge() for both limits; judge() notes
 * when the value first went beyond a limit, and start_when_due() starts the alarm once the delay
 * has run. check() does this without a new reading and is the one place that starts a lost alarm,
 * so it has to be called at next_check_us(). The clock is held by reference and must outlive the
 * monitor.
 */
#include "AlarmMonitor.h"

#include <cmath>

namespace {

std::int64_t seconds_in_us(double seconds)
{
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

}  // namespace

AlarmLimits AlarmLimits::of(const SensorSettings& settings)
{
    return {settings.alarm_low_c, settings.alarm_high_c, settings.alarm_delay_s};
}

bool AlarmMonitor::LimitWatch::beyond(double celsius) const
{
    return kind == AlarmKind::High ? celsius > *limit_c : celsius < *limit_c;
}

// With a high limit of 30 an alarm starts above 30 but ends only at 29.8 or lower. Like beyond(),
// this needs limit_c to be set.
bool AlarmMonitor::LimitWatch::back_inside(double celsius) const
{
    return kind == AlarmKind::High ? celsius <= *limit_c - alarm_hysteresis_c
                                   : celsius >= *limit_c + alarm_hysteresis_c;
}

AlarmMonitor::AlarmMonitor(const Clock& clock, const AlarmLimits& limits)
    : clock_(clock)
{
    set_limits(limits);
}

std::vector<AlarmEvent> AlarmMonitor::set_limits(const AlarmLimits& limits)
{
    const std::int64_t now_us = clock_.now_us();
    std::vector<AlarmEvent> events;
    // Stored before the loop, because judge() reads the new delay through delay_us().
    limits_ = limits;
    for (auto [watch, limit] : {std::pair{&low_, limits.low_c}, std::pair{&high_, limits.high_c}}) {
        if (watch->limit_c == limit)
            continue;
        // Reported before the watch is reset, since the event carries the old limit.
        if (watch->active)
            events.push_back({AlarmEdge::End, watch->kind, now_us, last_reading_c_, watch->limit_c});
        *watch = {watch->kind, limit, std::nullopt};
        // The delay for a new limit counts from now, not from when the last reading arrived. While
        // the sensor is gone its old reading is not judged.
        if (limit && last_reading_c_ && !lost_since_us_)
            judge(*watch, *last_reading_c_, now_us, events);
    }
    if (lost_active_ && !low_.limit_c && !high_.limit_c) {
        lost_active_ = false;
        events.push_back({AlarmEdge::End, AlarmKind::Lost, now_us, std::nullopt, std::nullopt});
    }
    return events;
}

std::vector<AlarmEvent> AlarmMonitor::reading(double celsius, std::int64_t time_us)
{
    // Returning here also keeps a NaN from ending a lost alarm.
    if (std::isnan(celsius))
        return {};
    std::vector<AlarmEvent> events = lost_since_us_ ? link_back() : std::vector<AlarmEvent>{};
    // Set before judging, because start_when_due() puts this value in its event.
    last_reading_c_ = celsius;
    judge(low_, celsius, time_us, events);
    judge(high_, celsius, time_us, events);
    return events;
}

void AlarmMonitor::judge(LimitWatch& watch, double celsius, std::int64_t time_us, std::vector<AlarmEvent>& events) const
{
    if (!watch.limit_c)
        return;
    if (watch.active) {
        if (watch.back_inside(celsius)) {
            watch.active = false;
            watch.beyond_since_us.reset();
            events.push_back({AlarmEdge::End, watch.kind, time_us, celsius, watch.limit_c});
        }
        return;
    }
    if (!watch.beyond(celsius)) {
        watch.beyond_since_us.reset();
        return;
    }
    // Later readings beyond the limit keep the first time, so the delay measures one unbroken
    // stay.
    if (!watch.beyond_since_us)
        watch.beyond_since_us = time_us;
    start_when_due(watch, time_us, events);
}

void AlarmMonitor::start_when_due(LimitWatch& watch, std::int64_t now_us, std::vector<AlarmEvent>& events) const
{
    if (watch.active || !watch.beyond_since_us || now_us - *watch.beyond_since_us < delay_us())
        return;
    watch.active = true;
    events.push_back({AlarmEdge::Start, watch.kind, now_us, last_reading_c_, watch.limit_c});
}

std::vector<AlarmEvent> AlarmMonitor::link_lost()
{
    // A repeated call keeps the first time, so it cannot postpone the lost alarm. Limit alarms
    // already active stay active.
    if (!lost_since_us_)
        lost_since_us_ = clock_.now_us();
    // No reading can keep a limit's delay running while the sensor is gone.
    low_.beyond_since_us.reset();
    high_.beyond_since_us.reset();
    return {};
}

std::vector<AlarmEvent> AlarmMonitor::link_back()
{
    std::vector<AlarmEvent> events;
    if (lost_active_)
        events.push_back({AlarmEdge::End, AlarmKind::Lost, clock_.now_us(), std::nullopt, std::nullopt});
    lost_since_us_.reset();
    lost_active_ = false;
    return events;
}

std::vector<AlarmEvent> AlarmMonitor::check()
{
    const std::int64_t now_us = clock_.now_us();
    std::vector<AlarmEvent> events;
    start_when_due(low_, now_us, events);
    start_when_due(high_, now_us, events);
    if (lost_since_us_ && !lost_active_ && (low_.limit_c || high_.limit_c)
        && now_us - *lost_since_us_ > lost_delay_us()) {
        lost_active_ = true;
        events.push_back({AlarmEdge::Start, AlarmKind::Lost, now_us, std::nullopt, std::nullopt});
    }
    return events;
}

std::optional<std::int64_t> AlarmMonitor::next_check_us() const
{
    std::optional<std::int64_t> next;
    const auto consider = [&next](std::int64_t at_us) { next = next ? std::min(*next, at_us) : at_us; };
    for (const LimitWatch* watch : {&low_, &high_})
        if (!watch->active && watch->beyond_since_us)
            consider(*watch->beyond_since_us + delay_us());
    // check() wants strictly more than the lost delay, hence the extra microsecond: lost at 0 with
    // a 10 s delay gives 10,000,001. A limit's delay is due at exact equality and needs none.
    if (lost_since_us_ && !lost_active_ && (low_.limit_c || high_.limit_c))
        consider(*lost_since_us_ + lost_delay_us() + 1);
    return next;
}

bool AlarmMonitor::active(AlarmKind kind) const
{
    switch (kind) {
    case AlarmKind::Low:
        return low_.active;
    case AlarmKind::High:
        return high_.active;
    case AlarmKind::Lost:
        return lost_active_;
    }
    return false;
}

std::int64_t AlarmMonitor::delay_us() const
{
    return seconds_in_us(limits_.delay_s.value_or(0));
}

// A delay of zero or less counts as unset here, whereas for limits a zero delay alarms at once.
std::int64_t AlarmMonitor::lost_delay_us() const
{
    const double delay_s = limits_.delay_s.value_or(0);
    return seconds_in_us(delay_s > 0 ? delay_s : lost_sensor_delay_s);
}
