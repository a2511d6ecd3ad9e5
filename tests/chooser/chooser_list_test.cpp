/*
 * Checks the text and order of the chooser's rows, the row that is current after a rebuild, and
 * the test for opening a window unasked. The functions under test take tables and plain values and
 * return results, so no widget or real device is needed here.
 */
#include "ChooserList.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

DeviceEntry sensor(const QString& port, const std::optional<QString>& serial)
{
    return DeviceEntry{port, QStringLiteral("desc"), QStringLiteral("hwid"), serial, 0x0483, 0x5740};
}

TEST(ChooserListTest, ShownPortNames)
{
    struct Case {
        const char* port;
        OsKind os;
        const char* shown;
    };
    // A leading /dev/ goes, and a cu. after it too, while deeper folders stay. With
    // OsKind::Windows the name passes unchanged, even one that looks like a device path.
    const Case cases[] = {
        {"/dev/ttyACM0", OsKind::Posix, "ttyACM0"},
        {"/dev/cu.usbmodem14101", OsKind::Posix, "usbmodem14101"},
        {"/dev/cu.usbmodem14101", OsKind::Other, "usbmodem14101"},
        {"/dev/serial/by-id/x", OsKind::Posix, "serial/by-id/x"},
        {"COM3", OsKind::Windows, "COM3"},
        {"/dev/ttyACM0", OsKind::Windows, "/dev/ttyACM0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown_port_name(QString::fromUtf8(c.port), c.os), QString::fromUtf8(c.shown)) << c.port;
}

TEST(ChooserListTest, ItemsFollowTheTable)
{
    DeviceDictionary none;
    DeviceDictionary two;
    // ttyACM1 goes in first: the rows are expected in insertion order, not sorted by port.
    two.insert(sensor(QStringLiteral("/dev/ttyACM1"), QStringLiteral("B")));
    two.insert(sensor(QStringLiteral("/dev/ttyACM0"), std::nullopt));

    const auto texts = [](const ChooserList& list) {
        QStringList out;
        for (const ChooserListItem& item : list.items)
            out << item.text;
        return out;
    };
    // With an empty table the row's wording follows from the count: 0, 1 and 3 give the three
    // texts.
    EXPECT_EQ(texts(build_chooser_list(none, 0, {}, OsKind::Posix)),
              QStringList{QStringLiteral("No Device Found. Plug in Device.")});
    EXPECT_EQ(texts(build_chooser_list(none, 1, {}, OsKind::Posix)),
              QStringList{QStringLiteral("Displaying Connected Device")});
    EXPECT_EQ(texts(build_chooser_list(none, 3, {}, OsKind::Posix)),
              QStringList{QStringLiteral("Displaying Connected Devices")});

    const ChooserList listed =
        build_chooser_list(two, 2, QStringLiteral("ttyACM0, Serial Number: Unknown"), OsKind::Posix);
    EXPECT_EQ(texts(listed),
              (QStringList{QStringLiteral("Select Device"), QStringLiteral("ttyACM1, Serial Number: B"),
                           QStringLiteral("ttyACM0, Serial Number: Unknown")}));
    // The remembered text matches the third row, hence index 2; the heading takes index 0 and has
    // no device behind it.
    EXPECT_EQ(listed.current_index, 2);
    EXPECT_FALSE(listed.items[0].device.has_value());
    EXPECT_EQ(listed.items[1].device->com_port, QStringLiteral("/dev/ttyACM1"));
    // A text that matches no row falls back to the heading.
    EXPECT_EQ(build_chooser_list(two, 0, QStringLiteral("gone"), OsKind::Posix).current_index, 0);
}

TEST(ChooserListTest, OnlyALoneNewSensorWithNoWindowOpensByItself)
{
    DeviceDictionary none;
    DeviceDictionary one;
    one.insert(sensor(QStringLiteral("/dev/ttyACM0"), QStringLiteral("A")));
    DeviceDictionary two = one;
    two.insert(sensor(QStringLiteral("/dev/ttyACM1"), QStringLiteral("B")));

    // Arguments are the sensors now, the sensors before and the number of open windows. Each later
    // line spoils one condition; the last shows that going from two sensors to one is not an
    // arrival.
    EXPECT_TRUE(lone_sensor_just_appeared(one, none, 0));
    EXPECT_FALSE(lone_sensor_just_appeared(one, none, 1));
    EXPECT_FALSE(lone_sensor_just_appeared(one, one, 0));
    EXPECT_FALSE(lone_sensor_just_appeared(two, none, 0));
    EXPECT_FALSE(lone_sensor_just_appeared(one, two, 0));
}

}  // namespace
