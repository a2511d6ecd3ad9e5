/*
 * Copies what Qt Serial Port reports about each port into a PortDictionary. The listing converts
 * one port at a time through port_dictionary_from, which builds the hardware id last, from the
 * device, ids and serial number it has just filled in. The location, product and interface fields
 * are left without value.
 */
#include "PortFacility.h"

#include <QSerialPortInfo>

namespace {

// Qt reports a missing text as an empty string; the dictionary says it with no value.
std::optional<QString> text_or_none(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

std::vector<PortDictionary> QtSerialPortFacility::list_ports() const
{
    std::vector<PortDictionary> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    ports.reserve(static_cast<std::size_t>(infos.size()));
    for (const QSerialPortInfo& info : infos)
        ports.push_back(port_dictionary_from(info));
    return ports;
}

QString hardware_id(const QString& device, std::optional<int> vid, std::optional<int> pid,
                    const std::optional<QString>& serial_number)
{
    // One id without the other counts as no USB port.
    if (!vid || !pid)
        return device;
    // Padded to four digits and upper-cased: 0x483 gives 0483, 0xabc gives 0ABC.
    const auto hex4 = [](int id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper(); };
    QString id = QStringLiteral("USB VID:PID=%1:%2").arg(hex4(*vid), hex4(*pid));
    if (serial_number)
        id += QStringLiteral(" SER=") + *serial_number;
    return id;
}

PortDictionary port_dictionary_from(const QSerialPortInfo& port)
{
    PortDictionary dictionary;
    dictionary.device = port.systemLocation();
    dictionary.name = text_or_none(port.portName());
    dictionary.description = text_or_none(port.description());
    if (port.hasVendorIdentifier())
        dictionary.vid = port.vendorIdentifier();
    if (port.hasProductIdentifier())
        dictionary.pid = port.productIdentifier();
    dictionary.serial_number = text_or_none(port.serialNumber());
    dictionary.manufacturer = text_or_none(port.manufacturer());
    dictionary.hwid = hardware_id(dictionary.device, dictionary.vid, dictionary.pid, dictionary.serial_number);
    return dictionary;
}
