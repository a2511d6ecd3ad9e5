/*
 * Finds the ports that carry the sensor's USB ids, and opens or closes a port. Listing goes
 * through the facility given at construction, while opening and closing are static and work
 * straight on QSerialPort. The caller owns an opened port.
 */
#include "COMportConnection.h"

#include <QSerialPort>
#include <QSerialPortInfo>

// The base class is built before the members, so the message is composed while both parameters
// still hold their text. "COM3" and "Access denied" give "COM3: Access denied".
serial_exception::serial_exception(QString port_name, QString reason)
    : std::runtime_error((port_name + QStringLiteral(": ") + reason).toStdString())
    , port_name_(std::move(port_name))
    , reason_(std::move(reason))
{
}

COMportConnection::COMportConnection(const SerialPortFacility& facility)
    : facility_(facility)
{
}

DeviceDictionary COMportConnection::search_for_connected_devices() const
{
    DeviceDictionary devices;
    for (const PortDictionary& port : facility_.list_ports()) {
        // An empty optional compares unequal, so ports without USB ids drop out here.
        if (port.vid != sensor_vid || port.pid != sensor_pid)
            continue;
        // Both ids can be dereferenced because the comparison above let through only ports that
        // have them. A missing description or hwid becomes empty text.
        devices.insert(DeviceEntry{port.device, port.description.value_or(QString()), port.hwid.value_or(QString()),
                                   port.serial_number, *port.vid, *port.pid});
    }
    return devices;
}

PortDictionary COMportConnection::make_port_dictionary(const QSerialPortInfo& port)
{
    return port_dictionary_from(port);
}

std::unique_ptr<QSerialPort> COMportConnection::open_connection(const QString& port_name)
{
    auto port = std::make_unique<QSerialPort>(port_name);
    port->setBaudRate(QSerialPort::Baud115200);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    // The link is receive-only.
    if (!port->open(QIODevice::ReadOnly))
        throw serial_exception(port_name, port->errorString());
    if (!port->clear(QSerialPort::Input) || !port->clear(QSerialPort::Output)) {
        // Built before close(), because closing a QIODevice resets its error text and the reason
        // would be lost.
        serial_exception error(port_name, port->errorString());
        port->close();
        throw error;
    }
    return port;
}

void COMportConnection::close_connection(QSerialPort& port)
{
    if (!port.isOpen())
        return;
    // A hung-up port fails to clear; it is closed all the same.
    port.clear(QSerialPort::Input);
    port.clear(QSerialPort::Output);
    port.close();
}
