#pragma once

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

class QSerialPortInfo;

// One serial port as the system lists it. Every field but `device` may be
// without value where the system has nothing to report.
struct PortDictionary {
    QString device;  // the full system location, the name the port is opened by
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> hwid;
    std::optional<int> vid;
    std::optional<int> pid;
    std::optional<QString> serial_number;
    std::optional<QString> location;
    std::optional<QString> manufacturer;
    std::optional<QString> product;
    std::optional<QString> interface;
};

class port_listing_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one place the system's port list comes from, so tests can hand in ports.
class SerialPortFacility {
public:
    virtual ~SerialPortFacility() = default;
    // May throw port_listing_error.
    virtual std::vector<PortDictionary> list_ports() const = 0;
};

// The ports Qt Serial Port finds on this machine.
class QtSerialPortFacility final : public SerialPortFacility {
public:
    std::vector<PortDictionary> list_ports() const override;
};

// One port as Qt Serial Port lists it.
PortDictionary port_dictionary_from(const QSerialPortInfo& port);

// Qt gives no hardware id text, so it is made the conventional way:
// "USB VID:PID=0483:5740 SER=<serial>" for a USB port (" SER=..." only with
// a serial number), the device name for any other port.
QString hardware_id(const QString& device, std::optional<int> vid, std::optional<int> pid,
                    const std::optional<QString>& serial_number);
