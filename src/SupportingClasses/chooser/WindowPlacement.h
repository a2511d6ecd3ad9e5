#pragma once

#include <QPoint>
#include <QSize>
#include <array>
#include <optional>
#include <vector>

// Positions count from (0, 0) of the screen coordinates; only the width and
// height of the primary screen's available area are used.
struct ScreenLocation {
    double x;
    double y;
};

// Exact comparison on purpose: a location is taken only by the very same doubles.
bool operator==(ScreenLocation a, ScreenLocation b);
bool operator!=(ScreenLocation a, ScreenLocation b);

// Centred across the screen, a tenth of its height from the top.
ScreenLocation chooser_location(QSize available, QSize chooser);

// Below the chooser's computed place, then towards the four corners. All five
// use the chooser's size, not the device window's.
std::array<ScreenLocation, 5> starting_locations_list(QSize available, QSize chooser);

// The first candidate that no open window holds; no value when all five are taken.
std::optional<ScreenLocation> next_window_location(QSize available, QSize chooser,
                                                   const std::vector<std::optional<ScreenLocation>>& taken);

// Each coordinate truncated toward zero, as windows move by whole pixels.
QPoint to_whole_pixels(ScreenLocation location);
