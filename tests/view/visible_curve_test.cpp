#include "Recordings.h"
#include "VisibleCurve.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace {

using Starts = std::vector<std::size_t>;

// The rows a curve should show, worked out the slow way: every row within
// [x0, x1], and the row outside each edge when it is of the same stretch as
// the row next to it; with more than two rows per pixel column, each
// column's first lowest and first highest row (column floor((x - x0) / width),
// per stretch) in recorded order. Rows that are no finite number are left out.
struct Expected {
    std::vector<std::size_t> rows;
    std::vector<int> stretch_starts;
    bool thinned = false;
};

Expected expected_curve(const RecordedRows& rows, const Starts& starts, const ViewSpan& view)
{
    const auto stretch_of = [&](std::size_t row) {
        return static_cast<long>(std::upper_bound(starts.begin(), starts.end(), row) - starts.begin());
    };
    std::size_t first = 0;
    while (first < rows.size() && rows[first].seconds_since_start() < view.x0)
        ++first;
    std::size_t last = first;
    while (last < rows.size() && rows[last].seconds_since_start() <= view.x1)
        ++last;

    Expected expected;
    expected.thinned = last - first > 2u * view.pixel_width;
    std::vector<std::size_t> picked;
    if (first > 0 && first < rows.size() && stretch_of(first - 1) == stretch_of(first))
        picked.push_back(first - 1);
    if (!expected.thinned) {
        for (std::size_t row = first; row < last; ++row)
            picked.push_back(row);
    } else {
        std::map<std::pair<long, long>, std::pair<std::size_t, std::size_t>> extremes;  // (stretch, column)
        const double width = (view.x1 - view.x0) / view.pixel_width;
        for (std::size_t row = first; row < last; ++row) {
            const double value = rows[row].celsius();
            if (!std::isfinite(value))
                continue;
            const long column = std::min<long>(static_cast<long>((rows[row].seconds_since_start() - view.x0) / width),
                                               view.pixel_width - 1);
            const auto [found, added] = extremes.try_emplace({stretch_of(row), column}, row, row);
            auto& [lowest, highest] = found->second;
            if (value < rows[lowest].celsius())
                lowest = row;
            if (value > rows[highest].celsius())
                highest = row;
        }
        for (const auto& [key, extreme] : extremes) {
            picked.push_back(std::min(extreme.first, extreme.second));
            if (extreme.first != extreme.second)
                picked.push_back(std::max(extreme.first, extreme.second));
        }
    }
    if (last > 0 && last < rows.size() && stretch_of(last - 1) == stretch_of(last))
        picked.push_back(last);

    for (std::size_t row : picked) {
        if (!std::isfinite(rows[row].celsius()))
            continue;
        if (!expected.rows.empty() && stretch_of(expected.rows.back()) != stretch_of(row))
            expected.stretch_starts.push_back(static_cast<int>(expected.rows.size()));
        expected.rows.push_back(row);
    }
    return expected;
}

void expect_curve(const RecordedRows& rows, const RowPyramid& pyramid, const Starts& starts, const ViewSpan& view)
{
    const Expected expected = expected_curve(rows, starts, view);
    for (const TemperatureUnit unit : {TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit}) {
        const VisibleCurve curve = visible_curve(rows, pyramid, starts, view, unit);
        EXPECT_EQ(curve.thinned, expected.thinned);
        EXPECT_EQ(curve.stretch_starts, expected.stretch_starts);
        ASSERT_EQ(curve.x.size(), expected.rows.size());
        ASSERT_EQ(curve.y.size(), expected.rows.size());
        for (std::size_t i = 0; i < expected.rows.size(); ++i) {
            const RecordedRow& row = rows[expected.rows[i]];
            ASSERT_EQ(curve.x[i], row.seconds_since_start()) << "point " << i;
            ASSERT_EQ(curve.y[i], unit == TemperatureUnit::Fahrenheit ? row.fahrenheit() : row.celsius());
        }
    }
}

bool shows_value(const VisibleCurve& curve, double value)
{
    return std::find(curve.y.begin(), curve.y.end(), value) != curve.y.end();
}

// A small case worked by hand, so the slow way above is checked too: rows at
// 0.5, 1.5, ... 9.5 s over 2 columns of 5 s.
TEST(VisibleCurveTest, ColumnsShowTheirLowestAndHighestRowInRecordedOrder)
{
    RecordedRows rows;
    const double values[] = {5, 9, 1, 5, 5, 7, 7, 2, 8, 3};
    for (int i = 0; i < 10; ++i)
        rows.emplace_back(0, i + 0.5, values[i]);
    RowPyramid pyramid;
    pyramid.catch_up(rows);
    const VisibleCurve curve = visible_curve(rows, pyramid, {}, {0.0, 10.0, 2}, TemperatureUnit::Celsius);
    EXPECT_TRUE(curve.thinned);
    EXPECT_EQ(curve.x, (std::vector<double>{1.5, 2.5, 7.5, 8.5}));
    EXPECT_EQ(curve.y, (std::vector<double>{9, 1, 2, 8}));
    EXPECT_TRUE(curve.stretch_starts.empty());

    // Five columns hold ten rows: every row, and those beside the view.
    const VisibleCurve exact = visible_curve(rows, pyramid, {4}, {2.0, 7.0, 3}, TemperatureUnit::Celsius);
    EXPECT_FALSE(exact.thinned);
    EXPECT_EQ(exact.x, (std::vector<double>{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5}));
    EXPECT_EQ(exact.stretch_starts, (std::vector<int>{3}));
}

// Views of a day, an hour, a minute and less over recordings of several
// sizes, with a single-row spike that must show at every zoom that holds it.
TEST(VisibleCurveTest, ViewsAtEveryZoomAgreeWithTheSlowWayAndKeepASpike)
{
    const struct {
        std::size_t rows;
        std::size_t spike_row;
        ViewSpan view;
    } cases[] = {
        {300'000, 123'457, {0.0, 30'000.0, 800}},       // the whole recording, three levels of blocks
        {300'000, 290'001, {20'000.0, 29'999.0, 797}},  // rows past the last complete block of each level
        {300'000, 200'000, {19'990.0, 20'010.0, 64}},   // 200 rows on 64 columns
        {300'000, 36'001, {3'600.0, 3'660.0, 800}},     // a minute: every row
        {86'400, 40'000, {3'600.0, 7'200.0, 800}},      // an hour
        {86'400, 86'399, {-100.0, 9'000.0, 1}},         // one column, view wider than the recording
        {86'400, 10, {0.0, 0.9, 800}},                  // the first rows; none before them
        {86'400, 10, {8'630.0, 9'000.0, 800}},          // the last rows; none after them
        {86'400, 10, {4'000.5, 4'000.51, 800}},         // between two rows: the line crosses the view
        {86'400, 10, {-50.0, -10.0, 800}},              // before the recording: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.view.x0) + ".." + std::to_string(c.view.x1)
                     + " s on " + std::to_string(c.view.pixel_width));
        const double spike = c.spike_row % 2 ? 250.0 : -80.0;
        const RecordedRows rows = test_recordings::wandering(c.rows, c.spike_row, spike);
        RowPyramid pyramid;
        pyramid.catch_up(rows);
        expect_curve(rows, pyramid, {}, c.view);
        const double spike_x = rows[c.spike_row].seconds_since_start();
        if (spike_x >= c.view.x0 && spike_x <= c.view.x1) {
            EXPECT_TRUE(shows_value(visible_curve(rows, pyramid, {}, c.view, TemperatureUnit::Celsius), spike));
        }
    }
}

// Gaps where the sensor was gone: no column's extremes, no edge row and no
// line reach across one, thinned or not; rows that are no number are not drawn.
TEST(VisibleCurveTest, NothingJoinsAcrossAGap)
{
    RecordedRows rows;
    const double not_a_number = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 20'000; ++i) {
        const double seconds = i < 10'000 ? i * 0.1 : 2'000.0 + i * 0.1;  // a gap of 2000 s after row 9999
        rows.emplace_back(0, seconds, i % 1000 == 7 ? not_a_number : 20.0 + (i * 7919 % 101) * 0.1);
    }
    const Starts starts = {5'000, 10'000, 10'001, 15'003};
    RowPyramid pyramid;
    pyramid.catch_up(rows);
    const ViewSpan views[] = {{0.0, 4'000.0, 800},    {499.95, 500.05, 800}, {999.0, 3'001.0, 800},
                              {999.95, 3'000.0, 800}, {995.0, 3'005.0, 5},   {999.99, 2'999.99, 800},
                              {3'499.0, 3'501.0, 7}};
    for (const ViewSpan& view : views) {
        SCOPED_TRACE(std::to_string(view.x0) + ".." + std::to_string(view.x1));
        expect_curve(rows, pyramid, starts, view);
    }
    // Between the two sides of a gap with no row inside: nothing to draw.
    EXPECT_TRUE(visible_curve(rows, pyramid, starts, {1'500.0, 2'500.0, 800}, TemperatureUnit::Celsius).x.empty());
}

TEST(VisibleCurveTest, NothingForNoRowsOrNoWidth)
{
    RecordedRows rows = test_recordings::wandering(100);
    RowPyramid pyramid;
    pyramid.catch_up(rows);
    EXPECT_TRUE(visible_curve(RecordedRows(), pyramid, {}, {0.0, 10.0, 800}, TemperatureUnit::Celsius).x.empty());
    EXPECT_TRUE(visible_curve(rows, pyramid, {}, {0.0, 10.0, 0}, TemperatureUnit::Celsius).x.empty());
    EXPECT_TRUE(visible_curve(rows, pyramid, {}, {5.0, 5.0, 800}, TemperatureUnit::Celsius).x.empty());
}

}  // namespace
