/*
 * Measures the curve colours against a light and a dark background and against each other, and
 * checks how a new curve's slot is picked. luminance feeds contrast, and contrast is what the
 * readability limits in the first test are set on.
 */
#include "CompareColours.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Relative luminance and contrast ratio as accessibility guidelines define them.
double luminance(const QColor& colour)
{
    // Undoes the sRGB curve, because the weighted sum below holds for linear light.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    // Larger over smaller, so the argument order does not matter; white on black gives 1.05 / 0.05
    // = 21.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(CompareColours, DistinctAndReadableOnLightAndDarkBackgrounds)
{
    const QColor white(Qt::white);
    const QColor dark_base(0x35, 0x35, 0x35);  // Fusion's dark theme
    for (std::size_t slot = 0; slot < compare_colour_count(); ++slot) {
        SCOPED_TRACE(slot);
        const QColor colour = compare_colour(slot);
        // Together the two limits leave a narrow band of luminance, about 0.21 to 0.30: white
        // demands at most 1.05 / 3 - 0.05.
        EXPECT_GE(contrast(colour, white), 3.0);
        EXPECT_GE(contrast(colour, dark_base), 3.0);
        for (std::size_t other = 0; other < slot; ++other)
            EXPECT_GT(std::abs(colour.hslHue() - compare_colour(other).hslHue())
                          + std::abs(colour.lightness() - compare_colour(other).lightness()),
                      20);
    }
    EXPECT_GE(compare_colour_count(), 5u);  // the five screen slots of open windows
    // Slots past the last colour start again from the first.
    EXPECT_EQ(compare_colour(compare_colour_count()), compare_colour(0));
}

TEST(CompareColours, ANewCurveTakesTheLowestFreeSlot)
{
    const struct {
        std::vector<std::size_t> taken;
        std::size_t expected;
    } cases[] = {
        {{}, 0},
        {{0, 1, 2}, 3},
        {{1, 2}, 0},  // the first curve's window closed
        {{2, 0}, 1},  // in any order
        {{0, 1, 2, 3, 4, 5, 6}, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(first_free_slot(c.taken), c.expected);
}

}  // namespace
