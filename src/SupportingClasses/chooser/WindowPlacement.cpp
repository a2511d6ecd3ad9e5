/*
 * Works out where the chooser and up to five device windows go, as fractions of the available
 * screen area. Places are kept as doubles and compared exactly, so a caller must remember the
 * location it was given here, not the whole pixels the window was moved to.
 */
#include "WindowPlacement.h"

#include <algorithm>

bool operator==(ScreenLocation a, ScreenLocation b)
{
    return a.x == b.x && a.y == b.y;
}

bool operator!=(ScreenLocation a, ScreenLocation b)
{
    return !(a == b);
}

ScreenLocation chooser_location(QSize available, QSize chooser)
{
    return {available.width() / 2.0 - chooser.width() / 2.0, available.height() / 10.0};
}

std::array<ScreenLocation, 5> starting_locations_list(QSize available, QSize chooser)
{
    const double screen_width = available.width();
    const double screen_height = available.height();
    const double width = chooser.width();
    const double height = chooser.height();
    const ScreenLocation chooser_place = chooser_location(available, chooser);
    // For a 1000 x 800 area and a 400 x 200 chooser, whose own place is (300, 80), the five are
    // (300, 320), (10, 80), (590, 80), (10, 400) and (590, 400). The lower pair ends at three
    // quarters of the screen's height.
    return {{
        {chooser_place.x, (chooser_place.y + height) + height * 0.2},
        {screen_width * 0.01, screen_height * 0.1},
        {screen_width * 0.99 - width, screen_height * 0.1},
        {screen_width * 0.01, screen_height * 0.75 - height},
        {screen_width * 0.99 - width, screen_height * 0.75 - height},
    }};
}

std::optional<ScreenLocation> next_window_location(QSize available, QSize chooser,
                                                   const std::vector<std::optional<ScreenLocation>>& taken)
{
    for (const ScreenLocation candidate : starting_locations_list(available, chooser)) {
        // An entry without a value equals no candidate, so a window that has no listed location
        // blocks none.
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end())
            return candidate;
    }
    return std::nullopt;
}

QPoint to_whole_pixels(ScreenLocation location)
{
    return {static_cast<int>(location.x), static_cast<int>(location.y)};
}
