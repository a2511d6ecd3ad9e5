#pragma once

#include "DeviceDictionary.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

// A device window whose sensor has gone and that waits for it to come back.
struct WaitingSensor {
    QString com_port;  // the port name it was last read on
    std::optional<QString> serial_number;
};

// A sensor found by a check that belongs to a waiting window.
struct ReturningSensor {
    std::size_t waiting_index;  // into the list of waiting windows
    DeviceEntry device;
};

// Which found sensors are the waiting windows' own. A sensor with a USB
// serial number is known by it on any port name; one without is known only
// by its port name (and must still report none). A found sensor goes to one
// window at most, a window gets one sensor at most, and a port that an open,
// reading window holds is never given away. The same name wins over another
// name, so two windows of one serial number keep their own ports; otherwise
// windows are served in their order and sensors in the order found. The
// result is in the order of the waiting windows.
std::vector<ReturningSensor> match_returning_sensors(const std::vector<WaitingSensor>& waiting,
                                                     const DeviceDictionary& found_now,
                                                     const QStringList& ports_being_read);
