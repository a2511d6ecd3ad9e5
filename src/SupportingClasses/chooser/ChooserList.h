#pragma once

#include "DeviceDictionary.h"
#include "Platform.h"

#include <QMetaType>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// List items carry their sensor as item data.
Q_DECLARE_METATYPE(DeviceEntry)

// What the chooser's combo box should hold after a rebuild; computed without
// a widget so every row of the list table can be tested directly.
struct ChooserListItem {
    QString text;
    std::optional<DeviceEntry> device;  // none for "Select Device" and the single status items
};

struct ChooserList {
    std::vector<ChooserListItem> items;
    int current_index = 0;
};

QString shown_port_name(const QString& port_name, OsKind os);

QString list_item_text(const DeviceEntry& device, OsKind os);

// The name the user gave a sensor, if any.
using SensorNames = std::function<std::optional<QString>(const DeviceEntry&)>;

// sensors_to_show: the sensors found now less those with a window open;
// open_window_count: the number of open device windows. A named sensor's
// item ends in " — " and its name.
ChooserList build_chooser_list(const DeviceDictionary& sensors_to_show, std::size_t open_window_count,
                               const QString& previous_current_text, OsKind os, const SensorNames& names = {});

// A lone sensor that has just appeared in a system with no window open opens by itself.
bool lone_sensor_just_appeared(const DeviceDictionary& found_now, const DeviceDictionary& found_before,
                               std::size_t open_window_count);
