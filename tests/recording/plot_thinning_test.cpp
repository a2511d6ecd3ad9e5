/*
 * Checks how recorded rows are reduced to fewer plot points. One test condenses a single group of
 * rows into one point; the others pass whole recordings through thin_plot_lists with a step of 1.0
 * and compare the seconds and stretch indices that come back. An expected x is either a row's own
 * seconds or the mean of a bucket, so it can be worked out by hand.
 */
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
    // The mean of the three times, (1 + 2 + 4) / 3, not the midpoint 2.5 of the first and last.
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
    // The rows at 0.25 and 0.75 share a bucket, whose mean is the final 0.5; the row at 3.5 adds
    // no point.
    EXPECT_EQ(thinned.x, (std::vector<double>{0.5, 1.5, 2.5, 0.5}));
    EXPECT_EQ(thinned.celsius, (std::vector<double>{20, 21, 22, 23}));
    EXPECT_TRUE(thin_plot_lists({}, 1.0).x.empty());
}

TEST(PlotThinning, NoBucketSpansAGapInTheReadings)
{
    struct Case {
        const char* name;
        RecordedRows rows;
        // Indices into rows, whereas stretch_starts counts thinned points: in the second case row
        // 4 becomes point 3.
        std::vector<std::size_t> stretch_start_rows;
        std::vector<double> x;
        std::vector<std::size_t> stretch_starts;
    };
    // In the third case 10.5 stands alone as the stretch's first point and also enters the mean
    // 10.625 with 10.75. In the fifth, index 0 starts no stretch, since no point comes before it.
    const Case cases[] = {
        {"no gap: the rows after the pause close buckets one by one",
         rows_of({{0.25, 20}, {0.5, 20}, {1.5, 20}, {1.75, 20}, {10.5, 20}}),
         {},
         {0.25, 0.375, 10.5},
         {}},
        {"a gap keeps the lone row before it and starts a stretch",
         rows_of({{0.25, 20}, {0.5, 20}, {1.5, 20}, {1.75, 20}, {10.5, 20}}),
         {4},
         {0.25, 0.375, 1.75, 10.5},
         {3}},
        {"the steps go on past the first row after the gap",
         rows_of({{0.25, 20}, {0.5, 20}, {0.75, 20}, {1.25, 20}, {10.5, 20}, {10.75, 20}, {11.5, 20}, {12.5, 20}}),
         {4},
         {0.25, 0.5, 10.5, 10.625, 12.5},
         {2}},
        {"a bucket open at the gap ends the stretch before it",
         rows_of({{0.25, 20}, {0.5, 20}, {0.75, 20}, {5.5, 20}, {5.75, 20}}),
         {3},
         {0.25, 0.5, 5.5},
         {2}},
        {"a gap right after the first row draws it once",
         rows_of({{0.25, 20}, {5.5, 20}, {5.75, 20}}),
         {0, 1},
         {0.25, 5.5},
         {1}},
        {"two gaps", rows_of({{0.25, 20}, {3.5, 20}, {7.5, 20}}), {1, 2}, {0.25, 3.5, 7.5}, {1, 2}},
    };
    for (const Case& c : cases) {
        const PlotLists thinned = thin_plot_lists(c.rows, 1.0, c.stretch_start_rows);
        EXPECT_EQ(thinned.x, c.x) << c.name;
        EXPECT_EQ(thinned.stretch_starts, c.stretch_starts) << c.name;
        EXPECT_EQ(thinned.celsius.size(), thinned.x.size()) << c.name;
    }
}

}  // namespace
