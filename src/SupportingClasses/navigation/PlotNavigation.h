#pragma once

#include "PlotSource.h"
#include "RowMarkers.h"
#include "TimeAxis.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

class ClickingZoomer;
class PointerMagnifier;
class QwtPicker;
class QwtPlot;
class QwtPlotPanner;
class QwtPlotTextLabel;
class ReadoutPicker;
class StretchCurve;

// Reading a plot of one or more recordings with the mouse. The wheel zooms
// the time axis around the pointer, Shift+wheel the temperature axis; a
// left drag zooms to its rectangle; a middle or right drag pans; a
// double-click follows the live recording again. Once the view is zoomed or
// panned the plot stops following, says so, and draws each curve's visible
// range from every recorded row (thinned to each pixel column's lowest and
// highest row); new rows then no longer move the view. Hovering shows the
// nearest recorded row, a click sets marker A and Shift+click marker B, and
// the figures of the visible range stand on the plot.
//
// While following, the owner draws its live curves and replots; the
// navigation only keeps its texts up to date.
class PlotNavigation final : public QObject {
    Q_OBJECT
public:
    // Works on plot's current canvas: a canvas set later has no navigation.
    explicit PlotNavigation(QwtPlot* plot);
    ~PlotNavigation() override;

    // Draws source's visible range into curve while the user reads the
    // plot. Both must outlive the navigation, or be removed first.
    void add_curve(PlotSource& source, StretchCurve* curve);
    void remove_curve(const PlotSource& source);

    bool following() const { return following_; }
    // Back to autoscaled axes and the owner's live curves.
    void follow_live();

    // Local clock time on the time axis rather than seconds since start; a
    // zoomed view keeps showing the same time.
    bool clock_time() const { return clock_time_; }
    void set_clock_time(bool clock_time);
    // Where source's seconds since start lie on the time axis now.
    TimeAxisMapping time_axis(const PlotSource& source) const;

    // Rows were recorded (call at most once a screen frame). Updates the
    // figures, while following at most every statistics_pace_ms (the owner's
    // replot draws them); while the user reads the plot, redraws it when a
    // new row lies in view, without moving the view.
    void rows_changed();
    // Every recording was cleared: the markers go and the plot follows again.
    void recordings_cleared();

    // The readout of the recorded row nearest a place on the canvas, as
    // "14:07:09 · 125.3 s · 23.45 °C"; empty without rows.
    QString readout_at(const QPoint& canvas_position) const;
    // The texts on the plot; empty where none shows. The figures are those
    // of the rows recorded so far, even when the plot shows them a little later.
    QString status_text() const;
    QString statistics_text() const;
    QString marker_text() const;
    // The tool that shows the readout beside the pointer.
    QwtPicker* readout_picker() const;

signals:
    void following_changed(bool following);
    // A right click on the canvas (a right drag pans): where to open a menu.
    void menu_requested(const QPoint& global_position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Curve {
        PlotSource* source;
        StretchCurve* curve;
    };

    void view_changed();
    void draw_visible_curves();
    void show_statistics();
    QString figures_text() const;
    void show_marker_text();
    void set_marker(RowMarkers::Which which, const QPoint& canvas_position);
    std::optional<RowMarkers::Place> nearest_row_at(const QPoint& canvas_position) const;
    // The time axis's range in seconds since source's start.
    std::pair<double, double> visible_seconds(const PlotSource& source) const;

    QPointer<QwtPlot> plot_;
    std::vector<Curve> curves_;
    bool following_ = true;
    bool clock_time_ = false;
    RowMarkers markers_;
    QwtPlotTextLabel* status_;
    QwtPlotTextLabel* statistics_;
    QwtPlotTextLabel* marker_difference_;
    QPointer<ClickingZoomer> zoomer_;
    QPointer<PointerMagnifier> magnifier_;
    QPointer<QwtPlotPanner> middle_panner_;
    QPointer<QwtPlotPanner> right_panner_;
    QPointer<QwtPicker> marker_b_picker_;
    QPointer<ReadoutPicker> readout_;
    std::optional<QPoint> right_press_;
    // Redrawing the figures' text on every new row while following costs
    // more than the rest of the frame; a few times a second reads the same.
    static constexpr int statistics_pace_ms = 250;
    bool statistics_stale_ = false;
    QElapsedTimer statistics_shown_;
    QTimer statistics_due_;
};
