#pragma once

#include "RecordedRows.h"
#include "TemperatureUnit.h"

#include <QString>
#include <cstddef>
#include <optional>

// Finding rows by their seconds since start. A recording's rows are in
// strictly ascending seconds: a row is recorded only once more than the
// interval has passed since the one before.

// The first row in [from, last) whose seconds are not less than x, searched
// outwards from `from` and then halved, so a row close to `from` is found in
// a few steps and any row in at most twice the steps of a binary search.
std::size_t first_row_from(const RecordedRows& rows, double x, std::size_t from, std::size_t last);

// The rows whose seconds lie within [x0, x1], as [first, last).
struct RowSpan {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t size() const { return last - first; }
};
RowSpan rows_within(const RecordedRows& rows, double x0, double x1);

// The row nearest x in seconds (the earlier on a tie); none when there are no rows.
std::optional<std::size_t> nearest_row(const RecordedRows& rows, double x);

// "14:07:09 · 125.3 s · 23.45 °C": local clock time, seconds since start, value.
QString readout_text(const RecordedRow& row, TemperatureUnit unit);

// "Δt 12.5 s · ΔT 1.25 °C": from marker a to marker b.
QString marker_difference_text(const RecordedRow& a, const RecordedRow& b, TemperatureUnit unit);
