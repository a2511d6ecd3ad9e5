/*
 * Turns a count of failures into a capped wait.
 */
#include "ReconnectBackoff.h"

#include <algorithm>

std::chrono::seconds reconnect_delay(int failures_in_a_row)
{
    constexpr std::chrono::seconds longest(60);
    std::chrono::seconds delay(1);
    // Six failures give 32 s; seven give 64, cut to 60. Stopping at the cap keeps a large count
    // from overflowing.
    for (int failure = 1; failure < failures_in_a_row && delay < longest; ++failure)
        delay *= 2;
    return std::min(delay, longest);
}
