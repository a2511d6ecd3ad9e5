#pragma once

#include "RecordedRow.h"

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

// Consecutive rows of a recording gathered between two bucket closings.
struct RowBucket {
    RecordedRows::const_iterator first;
    RecordedRows::const_iterator last;
};

// For two or more rows: the mean time, and for each unit the extreme that lies
// farther from the mean (the minimum on a tie).
PlotPoint compress_selected_points(const RowBucket& bucket);

// Rebuilds the plot from the whole recording: its first row, then one point
// for each row that reaches the next step of time_division.
PlotLists thin_plot_lists(const RecordedRows& recording, double time_division);
