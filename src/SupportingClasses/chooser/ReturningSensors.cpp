/*
 * Pairs waiting windows with found sensors in two passes over one shared pool: first by port and
 * serial number together, then by serial number alone. What the first pass hands out is gone from
 * the second, and the matches are finally sorted back into window order.
 */
#include "ReturningSensors.h"

#include <algorithm>

namespace {

bool same_sensor_same_port(const WaitingSensor& window, const DeviceEntry& device)
{
    // The optionals are compared whole, so a window without a serial number matches only a device
    // that has none either.
    return device.com_port == window.com_port && device.serial_number == window.serial_number;
}

bool same_serial_number(const WaitingSensor& window, const DeviceEntry& device)
{
    // Two missing serial numbers would compare equal, so without the first test any sensor lacking
    // one could go to any window lacking one.
    return window.serial_number && device.serial_number == window.serial_number;
}

}  // namespace

std::vector<ReturningSensor> match_returning_sensors(const std::vector<WaitingSensor>& waiting,
                                                     const DeviceDictionary& found_now,
                                                     const QStringList& ports_being_read)
{
    // These point into found_now, which must stay unchanged during the matching; a null entry is a
    // sensor already given away.
    std::vector<const DeviceEntry*> free_sensors;
    for (const DeviceEntry& device : found_now) {
        if (!ports_being_read.contains(device.com_port))
            free_sensors.push_back(&device);
    }
    std::vector<bool> served(waiting.size(), false);
    std::vector<ReturningSensor> matches;

    const auto serve = [&](bool (*belongs)(const WaitingSensor&, const DeviceEntry&)) {
        for (std::size_t w = 0; w < waiting.size(); ++w) {
            if (served[w])
                continue;
            for (const DeviceEntry*& device : free_sensors) {
                if (device && belongs(waiting[w], *device)) {
                    matches.push_back({w, *device});
                    served[w] = true;
                    device = nullptr;
                    break;
                }
            }
        }
    };
    // Every window gets its exact match before any gets a looser one. If windows on COM3 and COM4
    // share a serial number and only COM4 is found, the second window gets it, though the first is
    // earlier in the list.
    serve(same_sensor_same_port);
    serve(same_serial_number);
    std::sort(matches.begin(), matches.end(),
              [](const ReturningSensor& a, const ReturningSensor& b) { return a.waiting_index < b.waiting_index; });
    return matches;
}
