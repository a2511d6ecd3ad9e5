#pragma once

#include "PortFacility.h"

#include <algorithm>
#include <vector>

// A port list that tests fill by hand; it can also fail to list.
class FakePorts final : public SerialPortFacility {
public:
    std::vector<PortDictionary> list_ports() const override
    {
        if (failing)
            throw port_listing_error("listing failed");
        return ports;
    }

    // A sensor's port: the sensor's USB ids unless others are given.
    void plug(const QString& device, const std::optional<QString>& serial_number, int vid = 0x0483, int pid = 0x5740)
    {
        PortDictionary port;
        port.device = device;
        port.description = QStringLiteral("Sensor");
        port.hwid = QStringLiteral("USB VID:PID");
        port.vid = vid;
        port.pid = pid;
        port.serial_number = serial_number;
        ports.push_back(port);
    }

    void unplug(const QString& device)
    {
        ports.erase(std::remove_if(ports.begin(), ports.end(),
                                   [&](const PortDictionary& port) { return port.device == device; }),
                    ports.end());
    }

    std::vector<PortDictionary> ports;
    bool failing = false;
};
