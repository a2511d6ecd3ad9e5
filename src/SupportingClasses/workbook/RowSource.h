#pragma once

#include "CellValue.h"
#include "ChartAxis.h"

#include <cstddef>
#include <optional>
#include <vector>

// Rows handed out one at a time while a sheet is written, so a long
// recording is never copied whole.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual std::size_t row_count() const = 0;
    // Cells A, B, C, ... of the row; empty values leave their cells out.
    virtual void fill_row(std::size_t index, std::vector<CellValue>& cells) const = 0;
    // What these rows ask of the value axis of a chart that plots them; none
    // leaves the axis as the template has it.
    virtual std::optional<ValueAxis> value_axis() const { return std::nullopt; }
    // The rows (indices, ascending) read first after the sensor was away: a
    // chart of these rows breaks its line before each.
    virtual std::vector<std::size_t> stretch_starts() const { return {}; }
};
