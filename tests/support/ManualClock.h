#pragma once

#include "Platform.h"

#include <cstdint>

// A clock the test moves by hand; it can also tick a little at every
// reading, to tell apart two readings taken in one call.
class ManualClock final : public Clock {
public:
    std::int64_t now_us() const override
    {
        const std::int64_t now = m_now_us;
        m_now_us += m_tick_us;
        return now;
    }

    void set_us(std::int64_t now_us) { m_now_us = now_us; }
    void advance_us(std::int64_t by_us) { m_now_us += by_us; }
    void set_tick_us(std::int64_t tick_us) { m_tick_us = tick_us; }

private:
    mutable std::int64_t m_now_us = 1'615'000'000'000'000;  // an ordinary date, March 2021
    std::int64_t m_tick_us = 0;
};
