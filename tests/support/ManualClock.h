#pragma once

#include "Platform.h"

#include <cstdint>

// A clock the test moves by hand; it can also tick a little at every
// reading, to tell apart two readings taken in one call.
class ManualClock final : public Clock {
public:
    std::int64_t now_us() const override
    {
        const std::int64_t now = now_us_;
        now_us_ += tick_us_;
        return now;
    }

    void set_us(std::int64_t now_us) { now_us_ = now_us; }
    void advance_us(std::int64_t by_us) { now_us_ += by_us; }
    void set_tick_us(std::int64_t tick_us) { tick_us_ = tick_us; }

private:
    mutable std::int64_t now_us_ = 1'615'000'000'000'000;  // an ordinary date, March 2021
    std::int64_t tick_us_ = 0;
};
