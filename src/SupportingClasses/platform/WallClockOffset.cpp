#include "WallClockOffset.h"

#include "Platform.h"

#include <cstdlib>

namespace {

// Less than this is taken for a thread preempted between the two clock
// readings, not for a wall clock set by hand or by NTP.
constexpr std::int64_t least_step_us = 1000;

}  // namespace

WallClockOffset::WallClockOffset(const Clock& clock)
    : clock_(clock)
    , offset_us_(read().offset_us)
{
}

std::int64_t WallClockOffset::wall_us_at(std::int64_t monotonic_us)
{
    const Reading now = read();
    if (std::llabs(now.offset_us - offset_us_) > least_step_us + now.uncertainty_us)
        offset_us_ = now.offset_us;
    return monotonic_us + offset_us_;
}

WallClockOffset::Reading WallClockOffset::read() const
{
    const std::int64_t before_us = clock_.monotonic_us();
    const std::int64_t wall_us = clock_.now_us();
    const std::int64_t after_us = clock_.monotonic_us();
    const std::int64_t half_us = (after_us - before_us) / 2;
    return {wall_us - (before_us + half_us), half_us + 1};
}
