#pragma once

#include "RecordedRows.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The lowest and highest °C value of a run of rows (the first row on a tie),
// their sum and how many there are. Values that are no finite number are left
// out, as the workbook's value axis leaves them out. Row numbers are 32 bits:
// at the "100ms" interval that lasts 13 years.
struct RowSummary {
    double lowest = 0;
    double highest = 0;
    double sum = 0;
    std::uint32_t lowest_row = 0;
    std::uint32_t highest_row = 0;
    std::uint32_t finite_rows = 0;

    void add_row(std::size_t row, double celsius);
    // other covers rows after this one's.
    void add(const RowSummary& other);
};

// Summaries of blocks of 64 rows, of 64 such blocks, and so on up, so that
// the summary of any run of rows reads at most about 126 items per level
// instead of every row. Costs 40 bytes per 64 rows (0.64 bytes per row with
// the levels above). Holds complete blocks only: rows recorded since are read
// one by one until catch_up.
class RowPyramid {
public:
    static constexpr std::size_t fan_out = 64;

    // Adds the blocks that rows appended since the last call complete. A
    // recording cleared and begun again needs clear() first.
    void catch_up(const RecordedRows& rows);
    void clear() { levels_.clear(); }

    // Rows [first, last) of rows, which must be the recording caught up with.
    RowSummary summarize(const RecordedRows& rows, std::size_t first, std::size_t last) const;

    std::size_t bytes() const;

private:
    void add_units(RowSummary& summary, const RecordedRows& rows, std::size_t level, std::size_t first,
                   std::size_t last) const;

    // levels_[0] sums rows, levels_[k] sums blocks of levels_[k - 1].
    std::vector<std::vector<RowSummary>> levels_;
};
