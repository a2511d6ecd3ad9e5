#pragma once

#include "RecordedRows.h"
#include "RowPyramid.h"
#include "TemperatureUnit.h"

#include <QString>
#include <cstddef>

// The figures of the rows within a range, in one unit. Lowest, highest and
// mean are of the finite values only, and mean nothing when there are none.
struct RangeStatistics {
    std::size_t rows = 0;
    std::size_t finite_rows = 0;
    double lowest = 0;
    double highest = 0;
    double mean = 0;
};

// The rows whose seconds lie within [x0, x1]; the pyramid must have caught up
// with rows (rows since are read one by one).
RangeStatistics range_statistics(const RecordedRows& rows, const RowPyramid& pyramid, double x0, double x1,
                                 TemperatureUnit unit);

// "min 20.00 °C · max 25.00 °C · mean 22.50 °C · 1234 rows", or "0 rows" / "1 row" without values.
QString statistics_text(const RangeStatistics& statistics, TemperatureUnit unit);
