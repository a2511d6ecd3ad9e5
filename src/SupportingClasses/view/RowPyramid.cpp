/*
 * Keeps summaries of complete blocks of rows, level upon level, and answers for a run of rows by
 * combining as few of them as it can. catch_up appends blocks and leaves finished ones alone, so
 * rows already summed must not change. summarize takes whole blocks for the middle of a run and
 * reads the rest singly, which also covers rows not yet in a block.
 */
#include "RowPyramid.h"

#include <algorithm>
#include <cmath>

void RowSummary::add_row(std::size_t row, double celsius)
{
    if (!std::isfinite(celsius))
        return;
    const auto index = static_cast<std::uint32_t>(row);
    // The strict comparison keeps the earliest row on a tie; finite_rows == 0 lets the first value
    // in whatever its sign.
    if (finite_rows == 0 || celsius < lowest) {
        lowest = celsius;
        lowest_row = index;
    }
    if (finite_rows == 0 || celsius > highest) {
        highest = celsius;
        highest_row = index;
    }
    sum += celsius;
    ++finite_rows;
}

void RowSummary::add(const RowSummary& other)
{
    if (other.finite_rows == 0)
        return;
    if (finite_rows == 0 || other.lowest < lowest) {
        lowest = other.lowest;
        lowest_row = other.lowest_row;
    }
    if (finite_rows == 0 || other.highest > highest) {
        highest = other.highest;
        highest_row = other.highest_row;
    }
    sum += other.sum;
    finite_rows += other.finite_rows;
}

void RowPyramid::catch_up(const RecordedRows& rows)
{
    // Fewer rows than the blocks cover means the recording was begun again. One that has already
    // grown past that count is not noticed here.
    if (!levels_.empty() && levels_[0].size() * fan_out > rows.size())
        clear();
    if (levels_.empty())
        levels_.emplace_back();

    // Continues after the last finished block: 200 rows make 3 blocks, and the last 8 rows wait
    // for a fourth.
    for (std::size_t block = levels_[0].size(); (block + 1) * fan_out <= rows.size(); ++block) {
        RowSummary summary;
        for (std::size_t row = block * fan_out; row < (block + 1) * fan_out; ++row)
            summary.add_row(row, rows[row].celsius());
        levels_[0].push_back(summary);
    }
    // A level above is created only once this one has 64 blocks, so the first block of level 1
    // takes 4096 rows.
    for (std::size_t level = 0; levels_[level].size() >= fan_out; ++level) {
        if (level + 1 == levels_.size())
            levels_.emplace_back();
        for (std::size_t block = levels_[level + 1].size(); (block + 1) * fan_out <= levels_[level].size(); ++block) {
            RowSummary summary;
            for (std::size_t below = block * fan_out; below < (block + 1) * fan_out; ++below)
                summary.add(levels_[level][below]);
            levels_[level + 1].push_back(summary);
        }
    }
}

RowSummary RowPyramid::summarize(const RecordedRows& rows, std::size_t first, std::size_t last) const
{
    RowSummary summary;
    add_units(summary, rows, 0, first, std::min(last, rows.size()));
    return summary;
}

// Units of level 0 are rows, of level k the blocks of levels_[k - 1]. The
// middle of the run is taken whole from the level above, as far as that
// level's complete blocks reach; the ends unit by unit.
void RowPyramid::add_units(RowSummary& summary, const RecordedRows& rows, std::size_t level, std::size_t first,
                           std::size_t last) const
{
    const auto add_one_by_one = [&](std::size_t from, std::size_t to) {
        for (std::size_t unit = from; unit < to; ++unit) {
            if (level == 0)
                summary.add_row(unit, rows[unit].celsius());
            else
                summary.add(levels_[level - 1][unit]);
        }
    };
    const std::size_t blocks_above = level < levels_.size() ? levels_[level].size() : 0;
    // Rounded up, while the end is rounded down, so only blocks wholly inside the run are used.
    // With 200 rows caught up, [10, 200) reads rows 10 to 63, blocks 1 and 2, then rows 192 to
    // 199: 64 items for 190 rows.
    const std::size_t above_first = (first + fan_out - 1) / fan_out;
    const std::size_t above_last = std::min(last / fan_out, blocks_above);
    if (above_first >= above_last) {
        add_one_by_one(first, last);
        return;
    }
    // Start, middle, end: add expects later rows each time, or ties would not keep the first row.
    add_one_by_one(first, above_first * fan_out);
    add_units(summary, rows, level + 1, above_first, above_last);
    add_one_by_one(above_last * fan_out, last);
}

std::size_t RowPyramid::bytes() const
{
    // Counts reserved capacity, not just the blocks in use.
    std::size_t total = 0;
    for (const auto& level : levels_)
        total += level.capacity() * sizeof(RowSummary);
    return total;
}
