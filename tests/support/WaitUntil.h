#pragma once

#include <functional>

// A bound generous enough for a loaded machine under a sanitizer; reaching
// it means the awaited thing never happened, not that it came late.
constexpr int wait_bound_ms = 20000;

// Runs the event loop until condition holds; false when the bound passes first.
// Deferred deletes are left for the test to run, as in a plain processEvents.
bool wait_until(const std::function<bool()>& condition);
