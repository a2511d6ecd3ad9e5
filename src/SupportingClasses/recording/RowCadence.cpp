/*
 * Moves the due time on after a row is recorded, either by one interval or, after a long delay, to
 * half an interval before the arrival.
 */
#include "RowCadence.h"

void RowCadence::take(std::int64_t arrival_us, std::int64_t interval_us)
{
    const std::int64_t due_us = last_due_us_ + interval_us;
    const bool far_behind = arrival_us - due_us > interval_us / 2;
    // With a 1,000,000 µs interval and the last due time at 0, an arrival at 1,200,000 stores
    // 1,000,000, while one at 1,700,000 stores 1,200,000, making the next row due at 2,200,000.
    last_due_us_ = far_behind ? arrival_us - interval_us / 2 : due_us;
}
