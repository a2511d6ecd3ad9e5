#pragma once

#include "AlarmMonitor.h"
#include "TemperatureUnit.h"

#include <QString>

// "HIGH", "LOW" or "sensor lost": the alarm as the window, notifications
// and recorded events name it.
QString alarm_kind_text(AlarmKind kind);

// A temperature in the window's unit as the display writes it: "31.20 °C".
QString temperature_text(double celsius, TemperatureUnit unit);

// A desktop notification: its summary names the sensor, its body the reading
// and the limit in the window's unit.
struct NotificationText {
    QString summary;
    QString body;
};

NotificationText notification_text(const QString& sensor_name, const AlarmEvent& event, TemperatureUnit unit);
