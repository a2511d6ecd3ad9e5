#pragma once

#include "AlarmMonitor.h"
#include "TimeAxis.h"

#include <QObject>
#include <map>
#include <optional>
#include <vector>

class QwtPlot;
class QwtPlotZoneItem;
class RecordingFunctions;

// The alarms' time shaded across a device window's plot of its recording:
// one zone from an alarm's start to its end, or to the newest row while it
// lasts, on the plot's time axis (seconds since start or clock time). Only
// while a recording runs: an alarm that lasts when one starts is shaded
// from its first row. A new recording or a Clear drops the zones. The plot
// owns the zones; plot, store and flag must outlive this.
class AlarmZones final : public QObject {
    Q_OBJECT
public:
    AlarmZones(QwtPlot* plot, RecordingFunctions& store, const bool& recording);

    void alarm_changed(const AlarmEvent& event);
    // The plot's time axis changed: every zone moves to it.
    void place();

private:
    struct Zone {
        QwtPlotZoneItem* item;
        double from_seconds;
        double to_seconds;
    };

    void row_recorded();
    void clear();
    void put(Zone& zone);

    QwtPlot* plot_;
    RecordingFunctions& store_;
    const bool& recording_;
    std::vector<Zone> zones_;
    // The alarms lasting, with their open zone in zones_ when the recording has one.
    std::map<AlarmKind, std::optional<std::size_t>> lasting_;
};
