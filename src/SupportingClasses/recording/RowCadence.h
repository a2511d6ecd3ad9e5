#pragma once

#include <cstdint>

// When a recording's rows are due, on the monotonic clock. Row k is due at
// start + k × interval and is recorded by the first reading strictly after
// that time, so rows keep to the interval on average however coarsely or
// late the readings are stamped. A row more than half an interval late (a
// gap, a slow sensor, or lines that come at the interval itself and fell just
// short of a due time) skips the due times it passed: the next is due half an
// interval after it, so there is no burst of rows to catch up, and a sensor
// whose lines come once an interval, jitter or not, gets a row for each line.
class RowCadence {
public:
    // A recording started at start_us: its first row is due one interval later.
    explicit RowCadence(std::int64_t start_us = 0)
        : last_due_us_(start_us)
    {
    }

    // Whether a row is due for a reading at arrival_us. The interval may
    // change from one reading to the next.
    bool is_due(std::int64_t arrival_us, std::int64_t interval_us) const
    {
        return arrival_us > last_due_us_ + interval_us;
    }
    // A reading that is_due made a row: it takes its due time.
    void take(std::int64_t arrival_us, std::int64_t interval_us);

private:
    // The due time the last row took (or the start).
    std::int64_t last_due_us_;
};
