#pragma once

#include "PortFacility.h"

#include <dirent.h>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>

// The serial ports of USB devices with one vendor and product id, read
// straight from sysfs (Linux). A full listing through Qt asks libudev about
// every tty on the machine, tens of milliseconds a call; this one resolves
// each tty's link once, looks for a USB parent only under a USB bus, and reads
// descriptors only for the devices with our ids, so other ports are not listed.
// The texts are given as Qt gives them from udev's database; a device without
// a product text is described by its product id, as udev does. Where udev
// keeps a database, a port is listed only once udev has handled it (as with
// Qt, which takes the ids from that database), so a sensor is never offered
// before its device node has its permissions.
// The chooser lists every 2 s while idle, and each system call costs, so a
// tty found outside any USB bus is not looked at again while its class entry
// stays: sysfs gives a new entry (a new inode number) to a tty made anew.
// For the same reason the class folder stays open between listings; each
// listing reads it afresh from its start.
class SysfsPortFacility final : public SerialPortFacility {
public:
    SysfsPortFacility(std::string sysfs_root, std::string udev_data_folder, int vid, int pid);
    ~SysfsPortFacility() override;
    SysfsPortFacility(const SysfsPortFacility&) = delete;
    SysfsPortFacility& operator=(const SysfsPortFacility&) = delete;
    std::vector<PortDictionary> list_ports() const override;

private:
    bool handled_by_udev(const std::string& tty_folder) const;

    using ClassEntry = std::pair<std::string, ino_t>;  // name and inode number

    std::string root_;
    std::string udev_data_;
    int vid_;
    int pid_;
    // What the listing before found outside any USB bus (the listing is const to its callers).
    mutable std::set<ClassEntry> outside_usb_;
    mutable DIR* class_folder_ = nullptr;  // opened at the first listing
};

// Where the ports come from on the running system: sysfs on Linux, Qt's list elsewhere.
std::unique_ptr<SerialPortFacility> system_port_facility(int vid, int pid);

// A USB descriptor text as udev stores it in its database (what Qt's serial
// number is), and as Qt shows it as a description or manufacturer.
std::string udev_property_text(const std::string& raw);
QString qt_descriptor_text(const std::string& raw);
