#pragma once

#include <QString>
#include <cstddef>
#include <optional>

// The name a sensor goes by among others: its serial number, or its port
// name when it reports none; a sensor given a name goes by the name, " — "
// and that ("Fridge 2 — 207F3592").
QString sensor_label(const std::optional<QString>& name, const std::optional<QString>& serial_number,
                     const QString& port_name);

// A sensor's legend entry. One with no recorded row draws no curve, and its
// entry says so rather than leaving the sensor out.
QString legend_text(const QString& label, std::size_t recorded_rows);
