#pragma once

#include "Platform.h"

#include <atomic>
#include <cstdint>

// A clock the test moves by hand. Moving it lets time pass on both clocks;
// stepping the wall clock moves only that one, as setting a computer's clock
// does. Safe to read on a reader's thread while the test moves it.
class ManualClock final : public Clock {
public:
    std::int64_t now_us() const override { return monotonic_us_.load() + wall_offset_us_.load(); }
    std::int64_t monotonic_us() const override { return monotonic_us_.load(); }

    // Time passes (or, between a test's cases, goes back) until the wall clock reads now_us.
    void set_us(std::int64_t now_us) { monotonic_us_ = now_us - wall_offset_us_.load(); }
    void advance_us(std::int64_t by_us) { monotonic_us_ += by_us; }
    // The wall clock is set forward (or back, when negative); no time passes.
    void step_wall_us(std::int64_t by_us) { wall_offset_us_ += by_us; }

private:
    // An hour since boot; the wall clock stands at an ordinary date, March 2021.
    std::atomic<std::int64_t> monotonic_us_{3'600'000'000};
    std::atomic<std::int64_t> wall_offset_us_{1'615'000'000'000'000 - 3'600'000'000};
};
