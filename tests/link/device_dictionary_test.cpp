/*
 * Checks DeviceDictionary as a map keyed by port name that remembers insertion order but ignores
 * it when compared. Entries come from one helper, so two built from the same arguments must be
 * equal, and a difference comes only from what a test changes.
 */
#include "DeviceDictionary.h"
#include "PortsInOrder.h"

#include <gtest/gtest.h>

namespace {

// Builds the serial into both hardware_data and serial_number, so entries with different serials
// differ in two fields.
DeviceEntry sensor(const QString& port, const QString& serial)
{
    return DeviceEntry{
        port, QStringLiteral("Sensor"), QStringLiteral("USB VID:PID=0483:5740 SER=") + serial, serial, 0x0483, 0x5740};
}

}  // namespace

TEST(DeviceDictionary, KeepsDiscoveryOrderAndReplacesAnExistingKeyInPlace)
{
    DeviceDictionary devices;
    devices.insert(sensor(QStringLiteral("/dev/ttyACM1"), QStringLiteral("B")));
    devices.insert(sensor(QStringLiteral("/dev/ttyACM0"), QStringLiteral("A")));
    // The same port with a new serial must replace the entry and keep its place: ACM1 stays ahead
    // of ACM0 and appears once.
    devices.insert(sensor(QStringLiteral("/dev/ttyACM1"), QStringLiteral("C")));

    EXPECT_EQ(ports_in_order(devices), (QStringList{QStringLiteral("/dev/ttyACM1"), QStringLiteral("/dev/ttyACM0")}));
    // Stops the test here on a null result, since the next line dereferences it.
    ASSERT_NE(devices.find(QStringLiteral("/dev/ttyACM1")), nullptr);
    EXPECT_EQ(devices.find(QStringLiteral("/dev/ttyACM1"))->serial_number, QStringLiteral("C"));

    devices.remove(QStringLiteral("/dev/ttyACM1"));
    // Removing a port that was never inserted must change nothing.
    devices.remove(QStringLiteral("/dev/ttyACM9"));
    EXPECT_EQ(ports_in_order(devices), QStringList{QStringLiteral("/dev/ttyACM0")});
    EXPECT_FALSE(devices.contains(QStringLiteral("/dev/ttyACM1")));
    EXPECT_EQ(devices.find(QStringLiteral("/dev/ttyACM1")), nullptr);
}

TEST(DeviceDictionary, EqualWithTheSameEntriesInAnyOrder)
{
    DeviceDictionary forward;
    forward.insert(sensor(QStringLiteral("COM3"), QStringLiteral("A")));
    forward.insert(sensor(QStringLiteral("COM4"), QStringLiteral("B")));
    DeviceDictionary backward;
    backward.insert(sensor(QStringLiteral("COM4"), QStringLiteral("B")));
    backward.insert(sensor(QStringLiteral("COM3"), QStringLiteral("A")));
    EXPECT_EQ(forward, backward);

    DeviceDictionary fewer;
    fewer.insert(sensor(QStringLiteral("COM3"), QStringLiteral("A")));
    // Compared both ways round, because a check that only looked up the left side's entries on the
    // right would call the smaller dictionary equal.
    EXPECT_NE(forward, fewer);
    EXPECT_NE(fewer, forward);
    EXPECT_NE(DeviceDictionary(), fewer);
}

TEST(DeviceDictionary, EveryFieldOfAnEntryTakesPartInEquality)
{
    const DeviceEntry base = sensor(QStringLiteral("COM3"), QStringLiteral("A"));
    // One copy per field, each changed in just that field below, so a field left out of the
    // comparison shows up as an unexpected equality. A new field of DeviceEntry needs another copy
    // here.
    std::vector<DeviceEntry> changed(6, base);
    changed[0].com_port = QStringLiteral("COM4");
    changed[1].description = QStringLiteral("Other");
    changed[2].hardware_data = QStringLiteral("USB VID:PID=0483:5740");
    changed[3].serial_number = std::nullopt;
    changed[4].vid = 0x0484;
    changed[5].pid = 0x5741;
    for (const DeviceEntry& entry : changed) {
        EXPECT_NE(entry, base);
        DeviceDictionary with_base;
        with_base.insert(base);
        DeviceDictionary with_changed;
        with_changed.insert(entry);
        // Repeats the check through the dictionary. Except for the changed port, both sides hold
        // the same key, so only comparing the stored entries can tell them apart.
        EXPECT_NE(with_base, with_changed);
    }
    // Guards against the opposite error, an equality that never holds.
    EXPECT_EQ(sensor(QStringLiteral("COM3"), QStringLiteral("A")), base);
}
