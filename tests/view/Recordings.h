#pragma once

#include "RecordedRows.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace test_recordings {

constexpr std::int64_t start_us = 1'614'945'600'000'000;

// Rows 0.1 s apart give or take a few milliseconds, with a wandering value
// that repeats often (so ties happen), starting at 0.05 s; row spike_row
// holds spike instead.
inline RecordedRows wandering(std::size_t count, std::size_t spike_row = SIZE_MAX, double spike = 0)
{
    RecordedRows rows;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const double seconds = 0.05 + i * 0.1 + (state >> 16) % 7 * 0.001;
        const double celsius = i == spike_row ? spike : 20.0 + ((state >> 8) % 41) * 0.25;
        rows.emplace_back(start_us + static_cast<std::int64_t>(std::llround(seconds * 1e6)), seconds, celsius);
    }
    return rows;
}

}  // namespace test_recordings
