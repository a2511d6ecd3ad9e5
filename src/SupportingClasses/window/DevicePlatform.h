#pragma once

#include "DescriptorLimit.h"
#include "Platform.h"

#include <functional>

class DesktopNotifier;
class JournalStore;
class SensorSettingsStore;
class QSettings;
class ReadingCollector;
class PublishingService;

// What a device window takes from the machine: handed in by whoever opens
// it, so a window can be built and tested without a chooser.
struct DevicePlatform {
    const Clock& clock;
    OsKind os_kind;
    JournalStore* journals = nullptr;  // where recordings are journaled; none: memory only
    std::function<DescriptorUse()> descriptor_use = current_descriptor_use;
    QSettings* settings = nullptr;                   // what the windows remember between runs; none: nothing
    SensorSettingsStore* sensor_settings = nullptr;  // names, calibrations, limits; none: nothing set or kept
    DesktopNotifier* notifier = nullptr;             // alarms on the desktop; none: only the window shows them
    PublishingService* publishing = nullptr;         // the program's publisher; none: publishing is off
    ReadingCollector* collector = nullptr;           // takes busy sensors' readings once a frame; none: as they come
};
