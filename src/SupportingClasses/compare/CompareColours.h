#pragma once

#include <QColor>
#include <cstddef>
#include <vector>

// The line colour of the curve in this slot. A fixed set, apart in hue, each
// at least 3:1 against white and against a dark theme's background, so every
// curve reads under either; slots past the set's end take its colours again.
QColor compare_colour(std::size_t slot);
std::size_t compare_colour_count();

// The lowest slot that none of the shown curves holds, so a curve keeps its
// colour while others come and go, and a new one takes a freed colour first.
std::size_t first_free_slot(const std::vector<std::size_t>& taken);
