#pragma once

#include "SensorKey.h"

#include <QSettings>
#include <QString>
#include <memory>
#include <optional>
#include <ostream>

// One sensor's settings; a value without content is not set. Temperatures
// and the offset are in °C.
struct SensorSettings {
    std::optional<QString> name;
    std::optional<double> offset_c;
    std::optional<double> alarm_low_c;
    std::optional<double> alarm_high_c;
    std::optional<double> alarm_delay_s;

    friend bool operator==(const SensorSettings& a, const SensorSettings& b);
};

// $XDG_CONFIG_HOME/caldrix/caldrix.conf (~/.config/caldrix/caldrix.conf).
QString sensor_settings_path();

// The file in INI form, read and written as UTF-8 so names keep their letters.
std::unique_ptr<QSettings> open_sensor_settings(const QString& path);

// Reads and writes the sensors' settings in a settings file the caller opened.
// The file is the user's to edit: a value that is malformed (not a number,
// not finite, a negative delay, a low limit not below the high one, a list
// or a typed value) is ignored with one line on the warnings stream and
// reads as not set; a file that cannot be read reads as nothing set.
class SensorSettingsStore {
public:
    SensorSettingsStore(QSettings& settings, std::ostream& warnings);

    SensorSettings read(const SensorKey& key) const;
    // Keys of values not set are removed. False when the file could not be written.
    bool write(const SensorKey& key, const SensorSettings& values);

private:
    QSettings& settings_;
    std::ostream& warnings_;
};
