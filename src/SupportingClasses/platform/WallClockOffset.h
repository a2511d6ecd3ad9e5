#pragma once

#include <cstdint>

class Clock;

// Turns monotonic stamps into wall-clock times. The offset between the two
// clocks is read once and renewed only when the wall clock has been set (the
// offset moved by more than reading the clocks can explain), so between such
// steps wall times advance exactly as the monotonic clock does: a row's time
// and its seconds since start then agree to the microsecond.
class WallClockOffset {
public:
    // The clock must outlive this.
    explicit WallClockOffset(const Clock& clock);

    // The wall-clock time of a monotonic reading, with the offset as the
    // wall clock is set now.
    std::int64_t wall_us_at(std::int64_t monotonic_us);

private:
    struct Reading {
        std::int64_t offset_us;
        // How far the true offset may lie from offset_us, from the time the reading took.
        std::int64_t uncertainty_us;
    };
    Reading read() const;

    const Clock& clock_;
    std::int64_t offset_us_;
};
