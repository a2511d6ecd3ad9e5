#pragma once

#include <QString>
#include <optional>

// What a sensor's settings are kept under: its USB serial number, or its
// port name when it reports none (such settings follow the port, not the
// sensor, and the settings dialog says so).
struct SensorKey {
    QString text;
    bool by_port_name = false;
};

SensorKey sensor_key(const QString& port_name, const std::optional<QString>& serial_number);

// The settings group of a sensor, "sensors/" and the key percent-encoded:
// a serial number is the sensor's own text and may hold '/' or '\' (group
// separators to QSettings), '=', spaces or any other character.
QString sensor_settings_group(const SensorKey& key);
