#pragma once

#include "FramePacer.h"
#include "PlotThinning.h"

#include <vector>

class QwtPlot;
class StretchCurve;

// The plot of a recording in its window: its look, the one live curve and
// the axis titles. The curve is drawn from the thinned plot lists, at most
// once a screen frame, in the unit of the last recorded reading.
class PlotView {
public:
    // Dresses the plot and puts the curve on it. The plot and the lists must
    // outlive the view.
    PlotView(QwtPlot* plot, const PlotLists& lists);
    PlotView(const PlotView&) = delete;
    PlotView& operator=(const PlotView&) = delete;

    // The lists changed: the curve shows them, in °F or °C, at the next frame.
    void show_at_next_frame(bool fahrenheit);
    void set_left_axis_title(bool fahrenheit);
    // The y list the curve shows.
    const std::vector<double>& shown_y() const { return fahrenheit_ ? lists_.fahrenheit : lists_.celsius; }
    StretchCurve* data_line() const { return data_line_; }
    // The frame that puts the lists on the curve; tests tick it.
    FramePacer& frame() { return frame_; }

private:
    void show_lists();

    QwtPlot* plot_;
    const PlotLists& lists_;
    StretchCurve* data_line_;
    bool fahrenheit_ = false;
    FramePacer frame_{[this] { show_lists(); }};
};
