#pragma once

#include "RecordedRow.h"
#include "RecordedRows.h"

#include <cstddef>
#include <vector>

// A plotted point. A thinned point chooses its °C and °F values each on its
// own, so unlike a recorded row its °F is not derived from its °C.
struct PlotPoint {
    double seconds_since_start;
    double celsius;
    double fahrenheit;
};

// The plot's three lists, always of one length, drawn as connected
// stretches: a stretch begins at each index in stretch_starts (0 is never
// there), and no line joins one stretch to the next.
struct PlotLists {
    std::vector<double> x;
    std::vector<double> celsius;
    std::vector<double> fahrenheit;
    std::vector<std::size_t> stretch_starts;

    void append(const PlotPoint& point);
    // The next point appended starts a new stretch (at once when there is none yet).
    void begin_stretch();
};

// For two or more rows: the mean time, and for each unit the extreme that lies
// farther from the mean (the minimum on a tie).
PlotPoint compress_selected_points(const std::vector<RecordedRow>& bucket);

// Rebuilds the plot from the whole recording: its first row, then one point
// for each row that reaches the next step of time_division, standing for the
// bucket of rows before it as compress_selected_points would.
//
// stretch_start_rows (ascending row indices) are the rows read first after a
// gap in the readings. No bucket spans a gap: the open bucket ends the
// stretch before it (a lone row as itself), the row after the gap starts a
// stretch of the plot as the first row starts the first one, and the steps go
// on from the first one past it.
PlotLists thin_plot_lists(const RecordedRows& recording, double time_division,
                          const std::vector<std::size_t>& stretch_start_rows = {});
