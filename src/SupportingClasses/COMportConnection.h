#pragma once

#include "DeviceDictionary.h"
#include "PortFacility.h"

#include <QString>
#include <memory>
#include <stdexcept>

class QSerialPort;
class QSerialPortInfo;

// A port that could not be opened, with the system's reason
// (e.g. "Permission denied") for the user to read.
class serial_exception : public std::runtime_error {
public:
    serial_exception(QString port_name, QString reason);
    const QString& port_name() const { return port_name_; }
    const QString& reason() const { return reason_; }

private:
    QString port_name_;
    QString reason_;
};

// Finds the plugged-in sensors, opens a sensor's port with the link settings
// (115200 baud, 8N1, no flow control) and closes it. Used on the GUI thread.
class COMportConnection {
public:
    static constexpr int sensor_vid = 0x0483;
    static constexpr int sensor_pid = 0x5740;

    // The facility must outlive this object.
    explicit COMportConnection(const SerialPortFacility& facility);

    // The sensors among the listed ports, in the facility's order. Lets
    // port_listing_error through; the caller decides what a failed listing means.
    DeviceDictionary search_for_connected_devices() const;

    static PortDictionary make_port_dictionary(const QSerialPortInfo& port);

    // Accepts a full path (/dev/ttyACM0) or a short name. Whatever the port
    // received before this call is discarded. Throws serial_exception; the
    // caller never gets a port from a failed open.
    static std::unique_ptr<QSerialPort> open_connection(const QString& port_name);

    // Clears both buffers and closes; a closed port is left alone.
    static void close_connection(QSerialPort& port);

private:
    const SerialPortFacility& facility_;
};
