/*
 * Maps curve slots to a fixed palette. Slots themselves are unbounded, and only the colour lookup
 * wraps, so slot 7 is blue again like slot 0.
 */
#include "CompareColours.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<QRgb, 7> palette = {
    0x1E88E5,  // blue
    0xD55E00,  // vermilion
    0x43A047,  // green
    0xB07AA1,  // mauve
    0xE0457B,  // rose
    0x2A9D8F,  // teal
    0xB8860B,  // ochre
};

}  // namespace

QColor compare_colour(std::size_t slot)
{
    return QColor(palette[slot % palette.size()]);
}

std::size_t compare_colour_count()
{
    return palette.size();
}

std::size_t first_free_slot(const std::vector<std::size_t>& taken)
{
    // With slots 0 and 2 taken the result is 1; with none taken it is 0.
    std::size_t slot = 0;
    while (std::find(taken.begin(), taken.end(), slot) != taken.end())
        ++slot;
    return slot;
}
