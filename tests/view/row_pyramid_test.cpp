/*
 * Checks that block summaries of a recording equal what a row-by-row scan of the same range finds.
 * Each test fills rows, lets the pyramid catch up and then summarizes ranges. The rows are passed
 * to both calls, so a summary can also cover rows added since the last catch-up.
 */
#include "Recordings.h"
#include "RowPyramid.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

RowSummary scanned(const RecordedRows& rows, std::size_t first, std::size_t last)
{
    RowSummary summary;
    for (std::size_t row = first; row < last; ++row)
        summary.add_row(row, rows[row].celsius());
    return summary;
}

// Counts, row numbers and extremes must match exactly. The sum may differ slightly, because adding
// block totals rounds differently from adding row by row; the 1 keeps the tolerance above zero
// when the sum is near 0.
void expect_same(const RowSummary& actual, const RowSummary& expected)
{
    EXPECT_EQ(actual.finite_rows, expected.finite_rows);
    EXPECT_EQ(actual.lowest_row, expected.lowest_row);
    EXPECT_EQ(actual.highest_row, expected.highest_row);
    EXPECT_EQ(actual.lowest, expected.lowest);
    EXPECT_EQ(actual.highest, expected.highest);
    EXPECT_NEAR(actual.sum, expected.sum, 1e-6 * (1 + std::abs(expected.sum)));
}

// Three levels of blocks (64, 4096, 262144 rows) and a tail beyond the last
// complete one of each; ranges starting and ending on and off block edges.
TEST(RowPyramidTest, SummariesMatchAScanOfTheRowsOnAndOffBlockEdges)
{
    const RecordedRows rows = test_recordings::wandering(300'000, 150'000, -99.0);
    RowPyramid pyramid;
    pyramid.catch_up(rows);
    // For example, 4095 to 8193 is one whole block of 4096 rows with a single row on either side,
    // and 299'990 onwards lies past the last whole block of 64, which ends at 299'968.
    const std::size_t cases[][2] = {{0, 300'000}, {0, 64},
                                    {1, 63},      {63, 65},
                                    {0, 262'144}, {1, 262'145},
                                    {4095, 8193}, {149'990, 150'010},
                                    {7, 299'999}, {299'990, 300'000},
                                    {5000, 5000}, {262'100, 299'950}};
    for (const auto& range : cases) {
        SCOPED_TRACE(std::to_string(range[0]) + ".." + std::to_string(range[1]));
        expect_same(pyramid.summarize(rows, range[0], range[1]), scanned(rows, range[0], range[1]));
    }
    EXPECT_EQ(pyramid.summarize(rows, 0, rows.size()).lowest_row, 150'000u);
    // About 0.63 bytes per row, however the blocks' vectors grew.
    EXPECT_LT(pyramid.bytes(), rows.size() * 13 / 10);
}

TEST(RowPyramidTest, RowsRecordedSinceAreReadAndACatchUpAfterAClearStartsAgain)
{
    RecordedRows rows;
    for (int i = 0; i < 5000; ++i)
        rows.emplace_back(i, i * 0.1, i == 4500 ? std::numeric_limits<double>::quiet_NaN() : 20.0 + i % 97);
    RowPyramid pyramid;
    pyramid.catch_up(rows);
    for (int i = 5000; i < 9000; ++i)
        rows.emplace_back(i, i * 0.1, i == 8000 ? 500.0 : 20.0);
    // The pyramid has caught up with 5000 rows only, so the peak at row 8000 has to be read from
    // the rows themselves.
    const RowSummary behind = pyramid.summarize(rows, 0, rows.size());
    EXPECT_EQ(behind.highest_row, 8000u);
    EXPECT_EQ(behind.finite_rows, 8999u);  // the not-a-number row is left out
    pyramid.catch_up(rows);
    expect_same(pyramid.summarize(rows, 10, 8990), scanned(rows, 10, 8990));

    // A recording cleared and begun again with fewer rows.
    RecordedRows again;
    for (int i = 0; i < 200; ++i)
        again.emplace_back(i, i * 0.1, -1.0 * i);
    // The old rows were all 20 or more and the new ones run from 0 down to -199, so any block left
    // from before would show in the extremes.
    pyramid.catch_up(again);
    expect_same(pyramid.summarize(again, 0, 200), scanned(again, 0, 200));
}

}  // namespace
