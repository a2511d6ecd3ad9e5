#pragma once

#include "AlarmMonitor.h"
#include "TemperatureUnit.h"

class QwtPlot;
class QwtPlotMarker;

// The alarm limits drawn across the plot as dashed lines, in the unit the
// plot shows; a limit not set draws none. The plot owns the lines.
class AlarmLimitLines {
public:
    explicit AlarmLimitLines(QwtPlot* plot);

    void show(const AlarmLimits& limits, TemperatureUnit unit);

private:
    QwtPlot* plot_;
    QwtPlotMarker* low_;
    QwtPlotMarker* high_;
};
