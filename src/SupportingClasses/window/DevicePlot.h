#pragma once

#include "PlotMenu.h"
#include "PlotNavigation.h"
#include "RecordingPlotSource.h"

#include <QObject>
#include <functional>

class QComboBox;
class QSettings;
class QwtPlot;
class RecordingFunctions;

// Reading a device window's plot: its navigation over the window's
// recording, its context menu, and the clock-time axis remembered in the
// settings (none: not remembered).
class DevicePlot final : public QObject {
    Q_OBJECT
public:
    // The plot, the store (which draws the plot while it follows), the
    // selector and the settings must outlive this. export_csv runs the
    // menu's "Export CSV…".
    DevicePlot(QwtPlot* plot, RecordingFunctions& store, const QComboBox& temperature_unit_selection,
               QSettings* settings, std::function<void()> export_csv);

    PlotNavigation& navigation() { return navigation_; }
    const PlotMenu& menu() const { return menu_; }
    // As the menu's "Clock Time Axis" does.
    void set_clock_time(bool clock_time);

signals:
    // "Compare Sensors…" was chosen.
    void compare_sensors_requested();

private:
    void copy_plot_image() const;

    QwtPlot* plot_;
    RecordingFunctions& store_;
    QSettings* settings_;
    RecordingPlotSource source_;
    PlotNavigation navigation_;
    PlotMenu menu_;
};
