#pragma once

#include "FramePacer.h"
#include "RecordingPlotSource.h"
#include "TemperatureUnit.h"
#include "ui_compare_sensors_window.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class DeviceWindow;
class PlotNavigation;
class StretchCurve;

// "Compare Sensors": the recordings of every open device window on one
// clock-time axis, a curve and a legend entry per sensor, each drawn from the
// whole recording. It follows the recordings as they grow until the user
// zooms, and is read like a device window's plot (PlotNavigation). Windows
// opened or closed meanwhile come and go (open_windows_changed); new rows are
// drawn at most twice a second.
class CompareSensors : public QWidget {
    Q_OBJECT
public:
    using OpenWindows = std::function<std::vector<DeviceWindow*>()>;

    // open_windows lists the device windows open now, in the order opened.
    CompareSensors(QWidget* parent, OpenWindows open_windows);
    ~CompareSensors() override;

    Ui_Compare_Sensors_Window ui;

    // The sensors' curves in the order their windows opened; tests read them.
    std::vector<const StretchCurve*> curves() const;
    PlotNavigation& navigation() { return *navigation_; }
    // The frame that draws new rows; tests tick it.
    FramePacer& frame() { return frame_; }

public slots:
    void open_windows_changed();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Trace {
        QPointer<DeviceWindow> window;
        QString label;
        std::size_t colour_slot = 0;
        StretchCurve* curve = nullptr;  // owned by the plot
        std::unique_ptr<RecordingPlotSource> source;
        std::vector<QMetaObject::Connection> connections;
    };

    void dress_plot();
    void follow_palette();
    void add_trace(DeviceWindow* window);
    void recording_cleared(Trace& trace);
    // The navigation lets go of a trace's recording before the recording goes.
    void drop_traces_if(const std::function<bool(const Trace&)>& closed);
    TemperatureUnit unit() const;
    void unit_changed();
    bool show_legend_texts();
    void draw_following();
    void draw();

    OpenWindows open_windows_;
    std::vector<std::unique_ptr<Trace>> traces_;
    // Goes before the plot, whose items it deletes, and before the traces'
    // sources; it reads no recording as it goes, so the windows may go first.
    std::unique_ptr<PlotNavigation> navigation_;
    // Every open recording's rows wake this window: five at "100ms" bring
    // fifty a second, and each drawing strokes five wide curves and divides
    // the clock-time axis anew. Drawing at most every 500 ms shows each
    // recording's newest rows half a second late at most (the windows show
    // the live readings); at 250 ms the window still added a fifth to what
    // five recording windows cost.
    static constexpr int draw_pace_ms = 500;
    FramePacer frame_{[this] { draw(); }, draw_pace_ms};
};
