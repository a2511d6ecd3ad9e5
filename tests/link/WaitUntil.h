#pragma once

#include <functional>

// A bound generous enough for a loaded machine under a sanitizer.
constexpr int wait_bound_ms = 20000;

// Runs the event loop until condition holds; false when the bound passes first.
bool wait_until(const std::function<bool()>& condition);
