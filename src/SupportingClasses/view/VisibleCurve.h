#pragma once

#include "RecordedRows.h"
#include "RowPyramid.h"
#include "TemperatureUnit.h"

#include <cstddef>
#include <vector>

// What the plot shows: seconds since start from x0 to x1 across pixel_width
// columns of pixels.
struct ViewSpan {
    double x0 = 0;
    double x1 = 0;
    int pixel_width = 0;
};

// The points of a visible range, ready for a StretchCurve: x and y of one
// length, and the indices at which a new stretch begins (0 never among them).
struct VisibleCurve {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<int> stretch_starts;
    // Whether columns show their lowest and highest rows rather than every row.
    bool thinned = false;
};

// The curve of the rows within the view, drawn from the whole recording:
// every row when there are at most two per pixel column, otherwise each
// column's lowest and highest row in the order they were recorded, so a
// single row's spike shows at any zoom. The row just outside each edge is
// added when it belongs to the same stretch, so the line reaches the border.
// No line joins two stretches (stretch_start_rows: the rows read first after
// a gap, ascending). Values that are no finite number are not drawn. The
// pyramid must have caught up with rows (rows since are read one by one).
VisibleCurve visible_curve(const RecordedRows& rows, const RowPyramid& pyramid,
                           const std::vector<std::size_t>& stretch_start_rows, const ViewSpan& view,
                           TemperatureUnit unit);
