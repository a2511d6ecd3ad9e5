#include "SysfsPortFacility.h"

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// A sysfs tree in a temporary folder, laid out as the kernel lays it out:
// class/tty/<name> links into devices/, a USB device folder holds the ids and
// descriptor texts, its interface folder the ACM tty, or a USB-serial port
// one level lower.
class FakeSysfs {
public:
    FakeSysfs() { EXPECT_TRUE(QDir(root()).mkpath(QStringLiteral("class/tty"))); }

    QString root() const { return folder_.path(); }
    // udev's database folder; made only by tests of a machine that runs udev.
    QString udev_data() const { return folder_.path() + QStringLiteral("/udev-data"); }

    // udev's record of a tty's device node, as udev writes it once it has handled the device.
    void udev_record(const QString& numbers) { write(QStringLiteral("udev-data/c") + numbers, "E:ID_BUS=usb\n"); }

    // A USB device on the bus; a text given as nullopt is left out.
    QString usb_device(const QString& bus_port, const QString& vid, const QString& pid,
                       const std::optional<QByteArray>& serial, const std::optional<QByteArray>& product,
                       const std::optional<QByteArray>& manufacturer = QByteArray("STMicroelectronics"))
    {
        const QString device = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/") + bus_port;
        write(device + QStringLiteral("/idVendor"), vid.toLatin1() + '\n');
        write(device + QStringLiteral("/idProduct"), pid.toLatin1() + '\n');
        if (serial)
            write(device + QStringLiteral("/serial"), *serial + '\n');
        if (product)
            write(device + QStringLiteral("/product"), *product + '\n');
        if (manufacturer)
            write(device + QStringLiteral("/manufacturer"), *manufacturer + '\n');
        return device;
    }

    // A tty whose own folder is at the given place under devices/; its device
    // numbers are 166:<minor>.
    void tty(const QString& name, const QString& tty_folder, int minor = 0)
    {
        write(tty_folder + QStringLiteral("/dev"), QByteArray("166:") + QByteArray::number(minor) + '\n');
        EXPECT_TRUE(QFile::link(QStringLiteral("../../") + tty_folder, root() + QStringLiteral("/class/tty/") + name));
    }

    void acm_tty(const QString& name, const QString& usb_device, int minor = 0)
    {
        tty(name, acm_tty_folder(name, usb_device), minor);
    }
    static QString acm_tty_folder(const QString& name, const QString& usb_device)
    {
        return usb_device + QStringLiteral("/") + usb_device.section(QLatin1Char('/'), -1) + QStringLiteral(":1.0/tty/")
            + name;
    }

    // The kernel made the tty anew elsewhere under the same name: a new class
    // entry, put in place while the old one is still there, as a rename does.
    void move_tty(const QString& name, const QString& tty_folder)
    {
        write(tty_folder + QStringLiteral("/dev"), QByteArray("166:0\n"));
        const QString entry = root() + QStringLiteral("/class/tty/") + name;
        EXPECT_TRUE(QFile::link(QStringLiteral("../../") + tty_folder, entry + QStringLiteral(".new")));
        EXPECT_EQ(::rename(QFile::encodeName(entry + QStringLiteral(".new")).constData(),
                           QFile::encodeName(entry).constData()),
                  0);
    }

private:
    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = root() + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder_;
};

struct Listed {
    QString device;
    std::optional<QString> name, description, manufacturer, serial_number, hwid;
    std::optional<int> vid, pid;
    friend bool operator==(const Listed& a, const Listed& b)
    {
        return std::tie(a.device, a.name, a.description, a.manufacturer, a.serial_number, a.hwid, a.vid, a.pid)
            == std::tie(b.device, b.name, b.description, b.manufacturer, b.serial_number, b.hwid, b.vid, b.pid);
    }
    friend std::ostream& operator<<(std::ostream& out, const Listed& l)
    {
        return out << l.device.toStdString() << " [" << l.description.value_or(QStringLiteral("-")).toStdString()
                   << "] ser=" << l.serial_number.value_or(QStringLiteral("-")).toStdString();
    }
};

std::vector<Listed> listed(const std::vector<PortDictionary>& ports)
{
    std::vector<Listed> result;
    for (const PortDictionary& p : ports)
        result.push_back({p.device, p.name, p.description, p.manufacturer, p.serial_number, p.hwid, p.vid, p.pid});
    return result;
}

std::vector<Listed> sensor_ports_in(const FakeSysfs& sysfs)
{
    return listed(
        SysfsPortFacility(sysfs.root().toStdString(), sysfs.udev_data().toStdString(), 0x0483, 0x5740).list_ports());
}

QStringList devices_of(const std::vector<Listed>& ports)
{
    QStringList devices;
    for (const Listed& port : ports)
        devices << port.device;
    return devices;
}

}  // namespace

TEST(SysfsPorts, ListsOnlyTtysOfUsbDevicesWithTheIdsWithTheirDescriptors)
{
    FakeSysfs sysfs;
    sysfs.acm_tty(QStringLiteral("ttyACM0"),
                  sysfs.usb_device(QStringLiteral("1-1"), QStringLiteral("0483"), QStringLiteral("5740"),
                                   QByteArray("205E3072"), QByteArray("  Temperature   Sensor ")));
    sysfs.acm_tty(QStringLiteral("ttyACM1"),
                  sysfs.usb_device(QStringLiteral("1-2"), QStringLiteral("0483"), QStringLiteral("5741"),
                                   QByteArray("X"), QByteArray("P")));
    sysfs.acm_tty(QStringLiteral("ttyACM2"),
                  sysfs.usb_device(QStringLiteral("1-3"), QStringLiteral("1234"), QStringLiteral("5740"),
                                   QByteArray("X"), QByteArray("P")));
    // No serial number, no product or manufacturer text: udev names the ids.
    sysfs.acm_tty(QStringLiteral("ttyACM3"),
                  sysfs.usb_device(QStringLiteral("1-4"), QStringLiteral("0483"), QStringLiteral("5740"), std::nullopt,
                                   std::nullopt, std::nullopt));
    // A USB-serial adapter's tty sits below a port folder under the interface.
    sysfs.tty(QStringLiteral("ttyUSB0"),
              sysfs.usb_device(QStringLiteral("1-5"), QStringLiteral("0483"), QStringLiteral("5740"),
                               QByteArray("SN 7/8"), QByteArray("Serial(2)"))
                  + QStringLiteral("/1-5:1.0/ttyUSB0/tty/ttyUSB0"));
    // No USB parent: a platform port, a console, and a port under a USB
    // controller's path with no device folder above it.
    sysfs.tty(QStringLiteral("ttyS0"), QStringLiteral("devices/pnp0/00:04/tty/ttyS0"));
    sysfs.tty(QStringLiteral("console"), QStringLiteral("devices/virtual/tty/console"));
    sysfs.tty(QStringLiteral("ttyS9"), QStringLiteral("devices/platform/usb-bridge/tty/ttyS9"));

    const std::vector<Listed> expected = {
        {QStringLiteral("/dev/ttyACM0"), QStringLiteral("ttyACM0"), QStringLiteral("Temperature Sensor"),
         QStringLiteral("STMicroelectronics"), QStringLiteral("205E3072"),
         QStringLiteral("USB VID:PID=0483:5740 SER=205E3072"), 0x0483, 0x5740},
        {QStringLiteral("/dev/ttyACM3"), QStringLiteral("ttyACM3"), QStringLiteral("5740"), QStringLiteral("0483"),
         std::nullopt, QStringLiteral("USB VID:PID=0483:5740"), 0x0483, 0x5740},
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("ttyUSB0"), QStringLiteral("Serial 2 "),
         QStringLiteral("STMicroelectronics"), QStringLiteral("SN_7/8"),
         QStringLiteral("USB VID:PID=0483:5740 SER=SN_7/8"), 0x0483, 0x5740},
    };
    EXPECT_EQ(sensor_ports_in(sysfs), expected);
}

TEST(SysfsPorts, NoTtyFolderIsAListingFailureAnEmptyOneNoPorts)
{
    QTemporaryDir empty;
    EXPECT_THROW(SysfsPortFacility(empty.path().toStdString(), "/nowhere", 0x0483, 0x5740).list_ports(),
                 port_listing_error);
    FakeSysfs sysfs;
    EXPECT_TRUE(sensor_ports_in(sysfs).empty());
}

// With udev running, a port the kernel has just made waits until udev has
// handled it: before that its node may not yet let the user open it.
TEST(SysfsPorts, WhereUdevRunsAPortIsListedOnceUdevHasHandledIt)
{
    FakeSysfs sysfs;
    for (const int minor : {0, 1})
        sysfs.acm_tty(QStringLiteral("ttyACM%1").arg(minor),
                      sysfs.usb_device(QStringLiteral("1-%1").arg(minor + 1), QStringLiteral("0483"),
                                       QStringLiteral("5740"), QByteArray("S"), QByteArray("P")),
                      minor);
    EXPECT_EQ(devices_of(sensor_ports_in(sysfs)),
              (QStringList{QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyACM1")}))
        << "no udev";

    sysfs.udev_record(QStringLiteral("166:1"));
    EXPECT_EQ(devices_of(sensor_ports_in(sysfs)), QStringList{QStringLiteral("/dev/ttyACM1")});
    sysfs.udev_record(QStringLiteral("166:0"));
    EXPECT_EQ(devices_of(sensor_ports_in(sysfs)),
              (QStringList{QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyACM1")}));
}

// The facility remembers which ttys lie outside any USB bus between listings.
TEST(SysfsPorts, ATtyMadeAnewUnderAUsbDeviceIsListedAtTheNextListing)
{
    FakeSysfs sysfs;
    sysfs.tty(QStringLiteral("ttyACM0"), QStringLiteral("devices/virtual/tty/ttyACM0"));
    const SysfsPortFacility facility(sysfs.root().toStdString(), sysfs.udev_data().toStdString(), 0x0483, 0x5740);
    EXPECT_TRUE(facility.list_ports().empty());
    EXPECT_TRUE(facility.list_ports().empty());

    sysfs.move_tty(
        QStringLiteral("ttyACM0"),
        FakeSysfs::acm_tty_folder(QStringLiteral("ttyACM0"),
                                  sysfs.usb_device(QStringLiteral("1-1"), QStringLiteral("0483"),
                                                   QStringLiteral("5740"), QByteArray("S"), QByteArray("P"))));
    EXPECT_EQ(devices_of(listed(facility.list_ports())), QStringList{QStringLiteral("/dev/ttyACM0")});
}

// The class folder stays open between listings; each still sees it as it is then.
TEST(SysfsPorts, EachListingShowsTheSensorsPluggedInThen)
{
    FakeSysfs sysfs;
    const QString usb = sysfs.usb_device(QStringLiteral("1-1"), QStringLiteral("0483"), QStringLiteral("5740"),
                                         QByteArray("S"), QByteArray("P"));
    const SysfsPortFacility facility(sysfs.root().toStdString(), sysfs.udev_data().toStdString(), 0x0483, 0x5740);
    EXPECT_TRUE(facility.list_ports().empty());
    sysfs.acm_tty(QStringLiteral("ttyACM0"), usb);
    EXPECT_EQ(devices_of(listed(facility.list_ports())), QStringList{QStringLiteral("/dev/ttyACM0")});
    ASSERT_TRUE(QFile::remove(sysfs.root() + QStringLiteral("/class/tty/ttyACM0")));
    EXPECT_TRUE(facility.list_ports().empty());
}

TEST(SysfsPorts, DescriptorTextsAsUdevStoresThemAndQtShowsThem)
{
    struct Case {
        std::string raw, stored, shown;
    };
    const std::vector<Case> cases = {
        {"205E3072", "205E3072", "205E3072"},
        {"  Temp \t Sensor  ", "Temp_Sensor", "Temp Sensor"},
        {"a#b+c-d.e:f=g@h_i/j", "a#b+c-d.e:f=g@h_i/j", "a#b+c-d.e:f=g@h i/j"},
        {"x(y)\"z'", "x_y__z_", "x y  z "},
        {"Capteur \xc3\xa9t\xc3\xa9", "Capteur_\xc3\xa9t\xc3\xa9", "Capteur \u00e9t\u00e9"},
        {"   ", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(udev_property_text(c.raw), c.stored);
        EXPECT_EQ(qt_descriptor_text(c.raw), QString::fromUtf8(c.shown.c_str()));
    }
}

// Qt reads udev's database; on a machine whose ports Qt gives USB ids for,
// the sysfs listing must agree on each of them. Machines without one skip.
TEST(SysfsPorts, AgreesWithQtOnThisMachinesUsbPorts)
{
    int compared = 0;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!info.hasVendorIdentifier() || !info.hasProductIdentifier())
            continue;
        const PortDictionary from_qt = port_dictionary_from(info);
        const std::vector<PortDictionary> from_sysfs =
            SysfsPortFacility("/sys", "/run/udev/data", info.vendorIdentifier(), info.productIdentifier()).list_ports();
        const auto same_port = std::find_if(from_sysfs.begin(), from_sysfs.end(),
                                            [&](const PortDictionary& p) { return p.device == from_qt.device; });
        ASSERT_NE(same_port, from_sysfs.end()) << from_qt.device.toStdString();
        EXPECT_EQ(listed({*same_port}), listed({from_qt}));
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "Qt gives no port with USB ids on this machine";
}
