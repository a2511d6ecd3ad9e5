#include "PlotThinning.h"

#include <gtest/gtest.h>

namespace {

RecordedRows rows_of(std::initializer_list<std::pair<double, double>> seconds_and_celsius)
{
    RecordedRows rows;
    for (const auto& [seconds, celsius] : seconds_and_celsius)
        rows.emplace_back(0, seconds, celsius);
    return rows;
}

TEST(PlotThinning, ChoosesEachUnitsFartherExtremeOnItsOwn)
{
    // Evenly spaced readings tie in exact arithmetic; rounding breaks the tie
    // towards the minimum in °C but the maximum in °F.
    const std::vector<RecordedRow> rows = {{0, 1.0, 15.0}, {0, 2.0, 15.2}, {0, 4.0, 15.4}};
    const PlotPoint point = compress_selected_points(rows);
    EXPECT_DOUBLE_EQ(point.seconds_since_start, 7.0 / 3);
    EXPECT_EQ(point.celsius, 15.0);
    EXPECT_EQ(point.fahrenheit, rows[2].fahrenheit());
}

TEST(PlotThinning, FollowsSecondsThatGoBackwards)
{
    // A clock set back gives rows fewer seconds than earlier ones; they join
    // whatever bucket is open.
    const RecordedRows rows = rows_of({{0.5, 20}, {1.5, 21}, {2.5, 22}, {0.25, 23}, {0.75, 24}, {3.5, 25}});
    const PlotLists thinned = thin_plot_lists(rows, 1.0);
    EXPECT_EQ(thinned.x, (std::vector<double>{0.5, 1.5, 2.5, 0.5}));
    EXPECT_EQ(thinned.celsius, (std::vector<double>{20, 21, 22, 23}));
    EXPECT_TRUE(thin_plot_lists({}, 1.0).x.empty());
}

}  // namespace
