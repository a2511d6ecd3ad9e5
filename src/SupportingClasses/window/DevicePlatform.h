#pragma once

#include "DescriptorLimit.h"
#include "Platform.h"

#include <functional>

class JournalStore;
class PublishingService;

// What a device window takes from the machine: handed in by whoever opens
// it, so a window can be built and tested without a chooser.
struct DevicePlatform {
    const Clock& clock;
    OsKind os_kind;
    JournalStore* journals = nullptr;  // where recordings are journaled; none: memory only
    std::function<DescriptorUse()> descriptor_use = current_descriptor_use;
    PublishingService* publishing = nullptr;  // the program's publisher; none: publishing is off
};
