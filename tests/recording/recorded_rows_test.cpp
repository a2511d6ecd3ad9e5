/*
 * Fills RecordedRows to sizes around multiples of 4096 and checks that iteration, indexing, front
 * and back agree on insertion order.
 */
#include "RecordedRows.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordedRows, KeepsEveryRowInOrderAcrossChunks)
{
    for (const std::size_t count : {0u, 1u, 4096u, 4097u, 8193u}) {
        SCOPED_TRACE(count);
        RecordedRows rows;
        for (std::size_t i = 0; i < count; ++i)
            rows.emplace_back(static_cast<std::int64_t>(i), static_cast<double>(i), 20.0);
        ASSERT_EQ(rows.size(), count);
        std::size_t visited = 0;
        for (const RecordedRow& row : rows) {
            ASSERT_EQ(row.time_us(), static_cast<std::int64_t>(visited));
            // Equal addresses show that indexing and iteration reach the same stored object, not
            // equal copies.
            ASSERT_EQ(&rows[visited], &row);
            ++visited;
        }
        EXPECT_EQ(visited, count);
        // An empty container has no front or back to read.
        if (count > 0) {
            EXPECT_EQ(rows.front().time_us(), 0);
            EXPECT_EQ(rows.back().time_us(), static_cast<std::int64_t>(count - 1));
        }
    }
}

}  // namespace
