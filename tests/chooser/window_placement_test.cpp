/*
 * Checks where the chooser and up to five further windows are placed, mostly on the numbers of one
 * screen size. Places are handled as doubles and compared exactly; whole pixels are derived from
 * them separately, so pixel rounding plays no part in whether a place is taken.
 */
#include "WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

const QSize screen(1920, 1040);
const QSize chooser(632, 232);

TEST(WindowPlacement, WorkedExampleOfAFullHdScreen)
{
    // (1920 - 632) / 2 = 644 centres the chooser, and 104 is a tenth of 1040.
    EXPECT_EQ(chooser_location(screen, chooser), (ScreenLocation{644.0, 104.0}));
    EXPECT_EQ(to_whole_pixels(chooser_location(screen, chooser)), QPoint(644, 104));

    // 19.2 is a hundredth of 1920, and 1920 - 632 - 19.2 = 1268.8 leaves the same margin on the
    // right.
    const std::array<ScreenLocation, 5> expected = {
        {{644.0, 382.4}, {19.2, 104.0}, {1268.8, 104.0}, {19.2, 548.0}, {1268.8, 548.0}}};
    const std::array<QPoint, 5> pixels = {{{644, 382}, {19, 104}, {1268, 104}, {19, 548}, {1268, 548}}};
    const std::array<ScreenLocation, 5> candidates = starting_locations_list(screen, chooser);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Counted from 1 here, so candidate 2 is index 1.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(candidates[i], expected[i]);
        EXPECT_EQ(to_whole_pixels(candidates[i]), pixels[i]);
    }
}

TEST(WindowPlacement, GivesTheFirstCandidateNoOpenWindowHolds)
{
    const std::array<ScreenLocation, 5> c = starting_locations_list(screen, chooser);
    using Taken = std::vector<std::optional<ScreenLocation>>;

    EXPECT_EQ(next_window_location(screen, chooser, {}), c[0]);
    // The window at candidate 2 closed: its place is given out again.
    EXPECT_EQ(next_window_location(screen, chooser, Taken{c[0], c[2]}), c[1]);
    // Windows that received no place take none.
    EXPECT_EQ(next_window_location(screen, chooser, Taken{std::nullopt, c[0]}), c[1]);
    // Only the very same doubles take a place.
    EXPECT_EQ(next_window_location(screen, chooser, Taken{ScreenLocation{644.0, 382.4000000000001}}), c[0]);
    // With all five taken there is no place to give, which a caller must be ready for.
    EXPECT_EQ(next_window_location(screen, chooser, Taken{c[0], c[1], c[2], c[3], c[4]}), std::nullopt);
    EXPECT_EQ(next_window_location(screen, chooser, Taken{c[0], c[1], c[2], c[3], c[4], std::nullopt}), std::nullopt);
    // Another screen size gives other candidates, so a held place may repeat.
    EXPECT_EQ(next_window_location(QSize(1280, 984), chooser, Taken{c[0], c[1], c[2], c[3], c[4]}),
              starting_locations_list(QSize(1280, 984), chooser)[0]);
}

TEST(WindowPlacement, NegativeCoordinatesAreTruncatedTowardZero)
{
    // The screen is narrower than the chooser: (601 - 632) / 2 = -15.5.
    const ScreenLocation narrow = chooser_location(QSize(601, 500), chooser);
    EXPECT_EQ(narrow, (ScreenLocation{-15.5, 50.0}));
    // Rounding down would give -16 here.
    EXPECT_EQ(to_whole_pixels(narrow), QPoint(-15, 50));
    EXPECT_EQ(to_whole_pixels({-0.9, 0.9}), QPoint(0, 0));
}

}  // namespace
