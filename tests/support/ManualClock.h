#pragma once

#include "Platform.h"

#include <atomic>
#include <cstdint>

// A clock the test moves by hand. Safe to read on a reader's thread while
// the test moves it.
class ManualClock final : public Clock {
public:
    std::int64_t now_us() const override { return now_us_.load(); }

    void set_us(std::int64_t now_us) { now_us_ = now_us; }
    void advance_us(std::int64_t by_us) { now_us_ += by_us; }

private:
    std::atomic<std::int64_t> now_us_{1'615'000'000'000'000};  // an ordinary date, March 2021
};
