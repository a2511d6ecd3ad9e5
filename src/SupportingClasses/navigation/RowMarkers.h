#pragma once

#include "PlotSource.h"
#include "TimeAxis.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <qwt_plot.h>

class QwtPlotMarker;

// Markers A and B on recorded rows, drawn as vertical lines, and the text
// of the time and temperature between them.
class RowMarkers {
public:
    enum Which { A = 0, B = 1 };
    struct Place {
        PlotSource* source = nullptr;
        std::size_t row = 0;
    };

    // The markers are attached to plot and placed with time_axis.
    RowMarkers(QwtPlot* plot, std::function<TimeAxisMapping(const PlotSource&)> time_axis);
    ~RowMarkers();
    RowMarkers(const RowMarkers&) = delete;
    RowMarkers& operator=(const RowMarkers&) = delete;

    void set(Which which, const Place& place);
    // Takes back the last set(): the first click of a double-click.
    void undo_last_set();
    // Drops the markers on source's rows (all when none is given).
    void drop(const PlotSource* source = nullptr);
    // Moves the lines to where their rows lie now on the axis.
    void place_lines();
    void set_color(const QColor& color);

    // "Δt 12.5 s · ΔT 1.25 °C" from A to B, in A's unit; empty unless both are set.
    QString difference_text() const;

private:
    void show(Which which);

    QPointer<QwtPlot> plot_;
    std::function<TimeAxisMapping(const PlotSource&)> time_axis_;
    std::array<std::optional<Place>, 2> places_;
    std::array<QwtPlotMarker*, 2> lines_{};
    std::optional<std::pair<Which, std::optional<Place>>> before_last_set_;
};
