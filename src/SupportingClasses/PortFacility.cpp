/*
 * Lists the serial ports Qt finds as port dictionaries and, separately, formats a port's USB ids
 * as one text, falling back to the device name when either id is absent.
 */
#include "PortFacility.h"

#include "COMportConnection.h"

#include <QSerialPortInfo>

std::vector<PortDictionary> QtSerialPortFacility::list_ports() const
{
    std::vector<PortDictionary> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    ports.reserve(static_cast<std::size_t>(infos.size()));
    for (const QSerialPortInfo& info : infos)
        ports.push_back(COMportConnection::make_port_dictionary(info));
    return ports;
}

QString hardware_id(const QString& device, std::optional<int> vid, std::optional<int> pid,
                    const std::optional<QString>& serial_number)
{
    if (!vid || !pid)
        return device;
    // Pads to at least four digits: ids 10 and 255 give "USB VID:PID=000A:00FF".
    const auto hex4 = [](int id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper(); };
    QString id = QStringLiteral("USB VID:PID=%1:%2").arg(hex4(*vid), hex4(*pid));
    if (serial_number)
        id += QStringLiteral(" SER=") + *serial_number;
    return id;
}
