/*
 * Simulates time by moving the shared clock instead of sleeping. A wait advances it to the next
 * delivery or by the whole time-out, and a read then takes what is due; next_ marks the first
 * delivery not yet read.
 */
#include "TimedSource.h"

#include "ManualClock.h"

TimedSource::TimedSource(ManualClock& clock, std::vector<Delivery> deliveries, std::int64_t pause_overrun_us)
    : clock_(clock)
    , deliveries_(std::move(deliveries))
    , pause_overrun_us_(pause_overrun_us)
{
}

ByteSource::Arrival TimedSource::wait_for_bytes(int timeout_ms)
{
    if (next_ == deliveries_.size()) {
        stop_reading();
        return Arrival::Failure;
    }
    const std::int64_t until_next_us = deliveries_[next_].at_us - clock_.monotonic_us();
    // An arrival exactly at the time-out still counts as bytes. With 1500 us to go and a 1 ms
    // time-out, the clock moves 1000 us and the wait is silence.
    if (until_next_us > timeout_ms * std::int64_t{1000}) {
        clock_.advance_us(timeout_ms * std::int64_t{1000});
        return Arrival::Silence;
    }
    // Overdue bytes, as after a long pause, are reported without moving the clock.
    if (until_next_us > 0)
        clock_.advance_us(until_next_us);
    return Arrival::Bytes;
}

QByteArray TimedSource::read_available()
{
    QByteArray bytes;
    // Everything due by now comes in one read, so deliveries passed during a pause arrive joined
    // together.
    for (; next_ < deliveries_.size() && deliveries_[next_].at_us <= clock_.monotonic_us(); ++next_)
        bytes += deliveries_[next_].bytes;
    return bytes;
}

void TimedSource::pause(int ms)
{
    clock_.advance_us(ms * std::int64_t{1000} + pause_overrun_us_);
}
