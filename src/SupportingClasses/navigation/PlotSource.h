#pragma once

#include "RecordedRows.h"
#include "RowPyramid.h"
#include "TemperatureUnit.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One recording as a navigated plot reads it. The implementation keeps the
// recording's RowPyramid and clears it with the recording.
class PlotSource {
public:
    virtual ~PlotSource() = default;

    virtual const RecordedRows& rows() const = 0;
    // The rows read first after a gap, ascending.
    virtual const std::vector<std::size_t>& stretch_start_rows() const = 0;
    // The pyramid of rows(), caught up with them.
    virtual const RowPyramid& caught_up_pyramid() = 0;
    virtual TemperatureUnit unit() const = 0;
    // The clock reading that the rows' seconds since start count from; none
    // before the recording began.
    virtual std::optional<std::int64_t> recording_start_us() const = 0;
    // Names the recording in readouts when a plot shows several; may be empty.
    virtual QString name() const { return {}; }
};
