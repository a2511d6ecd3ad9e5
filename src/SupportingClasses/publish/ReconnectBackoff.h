#pragma once

#include <chrono>

// How long to wait before the next attempt to reach the broker after
// failures_in_a_row attempts failed: 1 s after the first, doubling, at most
// 60 s. A refusing broker is asked again on the same schedule, never in a loop.
std::chrono::seconds reconnect_delay(int failures_in_a_row);
