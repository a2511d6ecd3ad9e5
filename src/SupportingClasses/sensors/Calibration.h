#pragma once

#include "SensorSettings.h"

// The correction of a sensor's readings against a reference thermometer: an
// offset in °C added to each reading before anything shows, records,
// journals, saves or alarms on it, so they all agree.
struct Calibration {
    double offset_c = 0;

    static Calibration of(const SensorSettings& settings) { return {settings.offset_c.value_or(0)}; }

    // Windows mark a calibrated reading and workbooks record the offset.
    bool corrects() const { return offset_c != 0; }
    double corrected(double reading_c) const { return reading_c + offset_c; }
};
