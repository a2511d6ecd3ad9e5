#pragma once

#include "Platform.h"

class JournalStore;
class QSettings;

// What a device window takes from the machine: handed in by whoever opens
// it, so a window can be built and tested without a chooser.
struct DevicePlatform {
    const Clock& clock;
    OsKind os_kind;
    JournalStore* journals = nullptr;  // where recordings are journaled; none: memory only
    QSettings* settings = nullptr;     // what the windows remember between runs; none: nothing
};
