#pragma once

#include "RecordedRow.h"
#include "RecordedRows.h"

#include <vector>

// A plotted point. A thinned point chooses its °C and °F values each on its
// own, so unlike a recorded row its °F is not derived from its °C.
struct PlotPoint {
    double seconds_since_start;
    double celsius;
    double fahrenheit;
};

// The plot's three lists, always of one length.
struct PlotLists {
    std::vector<double> x;
    std::vector<double> celsius;
    std::vector<double> fahrenheit;

    void append(const PlotPoint& point);
};

// For two or more rows: the mean time, and for each unit the extreme that lies
// farther from the mean (the minimum on a tie).
PlotPoint compress_selected_points(const std::vector<RecordedRow>& bucket);

// Rebuilds the plot from the whole recording: its first row, then one point
// for each row that reaches the next step of time_division, standing for the
// bucket of rows before it as compress_selected_points would.
PlotLists thin_plot_lists(const RecordedRows& recording, double time_division);
