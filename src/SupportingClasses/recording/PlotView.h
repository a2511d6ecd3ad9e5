#pragma once

#include "FramePacer.h"
#include "PlotThinning.h"
#include "TimeAxis.h"

#include <cstdint>
#include <functional>
#include <vector>

class QPalette;
class QwtPlot;
class StretchCurve;

// The plot of a recording in its window: its look, the one live curve and
// the axis titles. While it follows the recording, the curve is drawn from
// the thinned plot lists, at most once a screen frame, in the unit of the
// last recorded reading; while the user reads the plot, whoever navigates
// it draws the curve instead.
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
    // Axes, texts and background in the theme's colours: black on white for the default palette.
    void apply_theme(const QPalette& theme);

    // Whether the lists are drawn; turned on, they are drawn at once.
    void set_following(bool following);
    // Called at each frame that brings recorded rows, before the lists are drawn.
    void set_rows_shown_handler(std::function<void()> handler) { rows_shown_ = std::move(handler); }

    // Local clock time on the time axis instead of seconds since start.
    void set_clock_time(bool clock_time);
    void set_recording_start_us(std::int64_t start_us) { start_us_ = start_us; }
    TimeAxisMapping time_axis() const;
    // The y list the curve shows.
    const std::vector<double>& shown_y() const { return fahrenheit_ ? lists_.fahrenheit : lists_.celsius; }
    StretchCurve* data_line() const { return data_line_; }
    // The frame that puts the lists on the curve; tests tick it.
    FramePacer& frame() { return frame_; }

private:
    void show_lists();
    void show_frame();

    QwtPlot* plot_;
    const PlotLists& lists_;
    StretchCurve* data_line_;
    bool fahrenheit_ = false;
    bool following_ = true;
    bool clock_time_ = false;
    std::int64_t start_us_ = 0;
    std::function<void()> rows_shown_;
    FramePacer frame_{[this] { show_frame(); }};
};
