#pragma once

#include "SensorKey.h"
#include "SettingsEntry.h"
#include "ui_sensor_settings_dialog.h"

#include <QDialog>

// "Sensor Settings…": a sensor's name, calibration offset and alarm limits,
// typed and shown in the window's unit. OK is offered only while every
// field makes sense; the first problem is said under the fields.
class SensorSettingsDialog : public QDialog {
public:
    SensorSettingsDialog(const SensorKey& key, const SensorSettings& settings, TemperatureUnit unit,
                         QWidget* parent = nullptr);

    // The settings in °C as the fields stand; meant to be read once accepted.
    SensorSettings settings() const;

    Ui_Sensor_Settings_Dialog ui;

private:
    SettingsTexts texts() const;
    void check_fields();

    const TemperatureUnit unit_;
};
