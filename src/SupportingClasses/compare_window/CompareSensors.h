#pragma once

#include "FramePacer.h"
#include "RowPyramid.h"
#include "TemperatureUnit.h"
#include "ui_compare_sensors_window.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class DeviceWindow;
class StretchCurve;

// "Compare Sensors": the recordings of every open device window on one
// clock-time axis, a curve and a legend entry per sensor, each drawn from the
// whole recording for the range on view. It follows the recordings as they
// grow until the user zooms. Windows opened or closed meanwhile come and go
// (open_windows_changed); the curves are redrawn at most once a screen frame.
class CompareSensors : public QWidget {
    Q_OBJECT
public:
    using OpenWindows = std::function<std::vector<DeviceWindow*>()>;

    // open_windows lists the device windows open now, in the order opened.
    CompareSensors(QWidget* parent, OpenWindows open_windows);
    Ui_Compare_Sensors_Window ui;

    // The sensors' curves in the order their windows opened; tests read them.
    std::vector<const StretchCurve*> curves() const;
    // The frame that redraws the curves; tests tick it.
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
        RowPyramid pyramid;
        std::vector<QMetaObject::Connection> connections;
    };

    void dress_plot();
    void follow_palette();
    void add_trace(DeviceWindow* window);
    void drop_traces_of_closed_windows(const std::vector<DeviceWindow*>& open);
    TemperatureUnit unit() const;
    void draw();

    OpenWindows open_windows_;
    std::vector<std::unique_ptr<Trace>> traces_;
    bool following_ = true;
    FramePacer frame_{[this] { draw(); }};
};
