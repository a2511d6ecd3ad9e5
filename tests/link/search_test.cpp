/*
 * Runs the sensor search over made-up port lists and compares the resulting map, its order and its
 * entries with what each list should give. The search tests fill a FakePorts, hand it to a
 * COMportConnection and read the returned DeviceDictionary by position or by device name. The last
 * two tests leave the search aside: one checks the hardware id text on its own, the other the
 * conversion of the ports Qt finds on the running machine.
 */
#include "COMportConnection.h"
#include "FakePorts.h"
#include "PortsInOrder.h"

#include <QSerialPortInfo>
#include <gtest/gtest.h>

namespace {

// Builds a port whose texts derive from the device, so an expected entry can be written out by
// hand. The name is what follows the last slash: /dev/ttyACM2 gives ttyACM2, while COM3 has no
// slash and stays whole.
PortDictionary port(const QString& device, std::optional<int> vid, std::optional<int> pid,
                    std::optional<QString> serial = std::nullopt)
{
    PortDictionary p;
    p.device = device;
    p.name = device.section(QLatin1Char('/'), -1);
    p.description = QStringLiteral("Description of ") + device;
    p.hwid = QStringLiteral("hwid of ") + device;
    p.vid = vid;
    p.pid = pid;
    p.serial_number = std::move(serial);
    p.manufacturer = QStringLiteral("Maker");
    return p;
}

}  // namespace

TEST(Search, KeepsOnlyPortsWithBothSensorIdsInTheFacilitysOrder)
{
    FakePorts facility;
    // Each rejected port fails in its own way: ttyACM0 by product id, ttyUSB0 by vendor id, ttyS0
    // by having neither, ttyS1 by lacking a product id. The last port matches because 1155 is
    // 0x0483 and 22336 is 0x5740.
    facility.ports = {
        port(QStringLiteral("/dev/ttyACM2"), 0x0483, 0x5740, QStringLiteral("S2")),
        port(QStringLiteral("/dev/ttyACM0"), 0x0483, 0x5741),
        port(QStringLiteral("/dev/ttyUSB0"), 0x0484, 0x5740),
        port(QStringLiteral("/dev/ttyS0"), std::nullopt, std::nullopt),
        port(QStringLiteral("/dev/ttyS1"), 0x0483, std::nullopt),
        port(QStringLiteral("/dev/ttyACM1"), 1155, 22336),
    };

    const DeviceDictionary devices = COMportConnection(facility).search_for_connected_devices();

    // ttyACM2 comes first as it was listed first; sorting by name would swap the two.
    EXPECT_EQ(ports_in_order(devices), (QStringList{QStringLiteral("/dev/ttyACM2"), QStringLiteral("/dev/ttyACM1")}));
    const DeviceEntry expected_first{QStringLiteral("/dev/ttyACM2"),
                                     QStringLiteral("Description of /dev/ttyACM2"),
                                     QStringLiteral("hwid of /dev/ttyACM2"),
                                     QStringLiteral("S2"),
                                     1155,
                                     22336};
    // The assertion ends the test on a null result, before the next line dereferences it.
    ASSERT_NE(devices.find(QStringLiteral("/dev/ttyACM2")), nullptr);
    EXPECT_EQ(*devices.find(QStringLiteral("/dev/ttyACM2")), expected_first);
    ASSERT_NE(devices.find(QStringLiteral("/dev/ttyACM1")), nullptr);
    // A serial number is not needed to be found; its absence is carried into the entry.
    EXPECT_EQ(devices.find(QStringLiteral("/dev/ttyACM1"))->serial_number, std::nullopt);
}

TEST(Search, NoPortsOrNoSensorsGiveAnEmptyMap)
{
    FakePorts facility;
    EXPECT_TRUE(COMportConnection(facility).search_for_connected_devices().empty());
    facility.ports = {port(QStringLiteral("/dev/ttyS0"), std::nullopt, std::nullopt)};
    EXPECT_TRUE(COMportConnection(facility).search_for_connected_devices().empty());
}

TEST(Search, APortListedTwiceKeepsItsFirstPlaceAndItsLastData)
{
    FakePorts facility;
    // The second COM3 overwrites the entry but not its position, so the order is COM3, COM4 and
    // the serial number becomes "new".
    facility.ports = {
        port(QStringLiteral("COM3"), 0x0483, 0x5740, QStringLiteral("old")),
        port(QStringLiteral("COM4"), 0x0483, 0x5740),
        port(QStringLiteral("COM3"), 0x0483, 0x5740, QStringLiteral("new")),
    };
    const DeviceDictionary devices = COMportConnection(facility).search_for_connected_devices();
    EXPECT_EQ(ports_in_order(devices), (QStringList{QStringLiteral("COM3"), QStringLiteral("COM4")}));
    EXPECT_EQ(devices.find(QStringLiteral("COM3"))->serial_number, QStringLiteral("new"));
}

TEST(Search, AListingFailureReachesTheCaller)
{
    FakePorts facility;
    facility.failing = true;
    EXPECT_THROW(COMportConnection(facility).search_for_connected_devices(), port_listing_error);
}

TEST(HardwareId, UsbPortsGetTheConventionalTextOthersTheirDevice)
{
    struct Case {
        std::optional<int> vid, pid;
        std::optional<QString> serial;
        QString expected;
    };
    // Ids are padded to four upper-case hex digits, so 0xabcd and 0x1 give ABCD:0001, while the
    // serial number keeps its case. If either id is missing the device is returned, even when a
    // serial number is given.
    const std::vector<Case> cases = {
        {0x0483, 0x5740, QStringLiteral("205E3072"), QStringLiteral("USB VID:PID=0483:5740 SER=205E3072")},
        {0x0483, 0x5740, std::nullopt, QStringLiteral("USB VID:PID=0483:5740")},
        {0xabcd, 0x1, QStringLiteral("x"), QStringLiteral("USB VID:PID=ABCD:0001 SER=x")},
        {std::nullopt, std::nullopt, QStringLiteral("x"), QStringLiteral("/dev/ttyS0")},
        {0x0483, std::nullopt, std::nullopt, QStringLiteral("/dev/ttyS0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hardware_id(QStringLiteral("/dev/ttyS0"), c.vid, c.pid, c.serial), c.expected);
}

// Only the ports this machine has can be looked at; a machine without any skips.
TEST(MakePortDictionary, DescribesThisMachinesPortsByTheirFullLocation)
{
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    if (infos.isEmpty())
        GTEST_SKIP() << "no serial ports on this machine";
    for (const QSerialPortInfo& info : infos) {
        const PortDictionary d = COMportConnection::make_port_dictionary(info);
        EXPECT_EQ(d.device, info.systemLocation());
        EXPECT_EQ(d.name, info.portName());
        EXPECT_EQ(d.vid.has_value(), info.hasVendorIdentifier());
        // Recomputed from the dictionary's own fields, so the stored text must agree with the ids
        // and serial number beside it.
        EXPECT_EQ(d.hwid, hardware_id(d.device, d.vid, d.pid, d.serial_number));
        EXPECT_FALSE(d.location || d.product || d.interface);
    }
}
