/*
 * Lists the USB serial ports with the wanted ids by following each tty's class link to its device
 * folder and climbing from there to the USB device. Cheap tests come first: remembered outsiders,
 * then the link's text, then the ids, then udev's record, and the descriptor texts are read only
 * for a port that passes them all. The open class folder and the set of outsiders carry over
 * between listings and are changed without a lock, so one object must not list from two threads at
 * once.
 */
#include "SysfsPortFacility.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace {

// One read of at most 512 bytes, so a longer text is cut. The trailing newlines are dropped. An
// empty file gives an empty text, a failed open or read gives nothing.
std::optional<std::string> read_attribute(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    char buffer[512];
    const ssize_t size = ::read(descriptor, buffer, sizeof buffer);
    ::close(descriptor);
    if (size < 0)
        return std::nullopt;
    std::string text(buffer, static_cast<std::size_t>(size));
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// "0483" gives 1155. A missing, empty or malformed text gives nothing, which equals no id when
// compared.
std::optional<int> hex_value(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    bool ok = false;
    const int value = QString::fromStdString(*text).toInt(&ok, 16);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The target of a symbolic link, or nothing for anything else.
std::optional<std::string> link_target(const std::string& path)
{
    char buffer[1024];
    const ssize_t size = ::readlink(path.c_str(), buffer, sizeof buffer);
    // readlink cuts a long target without telling, so a full buffer is taken as cut; it also adds
    // no terminating null, hence the explicit size below.
    if (size <= 0 || static_cast<std::size_t>(size) == sizeof buffer)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(size));
}

// "a/b/../c" → "a/c"; sysfs class links are relative ("../../devices/...").
std::string without_dot_dots(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further slash, find gives npos and min clips it to the path's end; start then
        // passes the size and the loop stops.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // A ".." with nothing left to remove is dropped.
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string joined = path.rfind('/', 0) == 0 ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        joined += (i ? "/" : "") + parts[i];
    return joined;
}

// The USB device a tty belongs to: the nearest folder above it with a vendor
// id. The interface of an ACM port is its parent; a USB-serial adapter's port
// sits one level lower.
std::optional<std::string> usb_device_folder(std::string tty_folder, const std::string& root)
{
    // Only folders strictly below the root are tested, and not the tty's own folder. With root
    // "/sys", the climb from "/sys/devices/a/tty" tests "/sys/devices/a" and "/sys/devices", then
    // stops at the slash that ends the root. The path is taken by value because it is shortened in
    // place.
    for (std::size_t slash = tty_folder.rfind('/'); slash != std::string::npos && slash > root.size();
         slash = tty_folder.rfind('/')) {
        tty_folder.resize(slash);
        if (::access((tty_folder + "/idVendor").c_str(), F_OK) == 0)
            return tty_folder;
    }
    return std::nullopt;
}

// Takes an unsigned char because isalnum is undefined for negative values other than EOF.
bool kept_by_udev(unsigned char c)
{
    return std::isalnum(c) || std::string_view("#+-.:=@_/").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string udev_property_text(const std::string& raw)
{
    // Trimmed, whitespace runs made one '_', then every byte udev does not
    // keep made '_' too; UTF-8 text beyond ASCII is kept.
    std::size_t begin = 0;
    std::size_t end = raw.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(raw[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(raw[end - 1])))
        --end;
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (std::isspace(c)) {
            // The text is not empty here: leading whitespace was trimmed, so the first byte has
            // already added a character. "  ab  c! " becomes "ab_c_".
            if (text.back() != '_')
                text += '_';
        } else {
            text += c >= 0x80 || kept_by_udev(c) ? static_cast<char>(c) : '_';
        }
    }
    return text;
}

QString qt_descriptor_text(const std::string& raw)
{
    // Underscores that were in the descriptor itself become spaces too: "My_Port  2" reads "My
    // Port 2".
    return QString::fromUtf8(udev_property_text(raw).c_str()).replace(QLatin1Char('_'), QLatin1Char(' '));
}

SysfsPortFacility::SysfsPortFacility(std::string sysfs_root, std::string udev_data_folder, int vid, int pid)
    : root_(std::move(sysfs_root))
    , udev_data_(std::move(udev_data_folder))
    , vid_(vid)
    , pid_(pid)
{
}

SysfsPortFacility::~SysfsPortFacility()
{
    if (class_folder_)
        ::closedir(class_folder_);
}

std::vector<PortDictionary> SysfsPortFacility::list_ports() const
{
    const std::string class_folder = root_ + "/class/tty";
    // Rewinding makes the open folder show ttys added or removed since the last listing. After a
    // failed opening the pointer stays null, so the next call tries again.
    if (class_folder_)
        ::rewinddir(class_folder_);
    else if (!(class_folder_ = ::opendir(class_folder.c_str())))
        throw port_listing_error("cannot read " + class_folder);
    std::vector<ClassEntry> entries;
    while (const dirent* entry = ::readdir(class_folder_)) {
        // Name and inode number are copied out, as the next readdir may overwrite the entry.
        if (entry->d_name[0] != '.')
            entries.emplace_back(entry->d_name, entry->d_ino);
    }
    // The folder gives its entries in no set order; sorting lists the ports by name.
    std::sort(entries.begin(), entries.end());

    // Built anew in each listing from the entries still present, so ttys that are gone drop out
    // and the set does not grow.
    std::set<ClassEntry> outside_usb;
    std::vector<PortDictionary> ports;
    for (const ClassEntry& entry : entries) {
        const std::string& name = entry.first;
        if (outside_usb_.count(entry) != 0) {
            outside_usb.insert(entry);
            continue;
        }
        // Virtual terminals and consoles live outside any bus; only a tty
        // under a USB host controller can have a USB parent.
        const std::optional<std::string> target = link_target(class_folder + "/" + name);
        // An entry without a readable link is not remembered, so the next listing looks at it
        // again.
        if (!target)
            continue;
        if (target->find("/usb") == std::string::npos) {
            outside_usb.insert(entry);
            continue;
        }
        // A relative link counts from the folder that holds it, so it is joined to the class
        // folder and not to the entry: "/sys/class/tty/../../devices/x" becomes "/sys/devices/x".
        const std::string tty_folder = without_dot_dots(class_folder + "/" + *target);
        const std::optional<std::string> usb = usb_device_folder(tty_folder, root_);
        if (!usb)
            continue;
        const std::optional<std::string> vid_text = read_attribute(*usb + "/idVendor");
        const std::optional<std::string> pid_text = read_attribute(*usb + "/idProduct");
        // A port turned away here is not remembered either, so one that udev has yet to handle
        // appears in a later listing. Past this test both id texts have a value, which the
        // fallbacks below rely on when they dereference them.
        if (hex_value(vid_text) != vid_ || hex_value(pid_text) != pid_ || !handled_by_udev(tty_folder))
            continue;

        PortDictionary port;
        port.device = QStringLiteral("/dev/") + QString::fromStdString(name);
        port.name = QString::fromStdString(name);
        port.vid = vid_;
        port.pid = pid_;
        const std::optional<std::string> product = read_attribute(*usb + "/product");
        port.description = qt_descriptor_text(product.value_or(*pid_text));
        const std::optional<std::string> maker = read_attribute(*usb + "/manufacturer");
        port.manufacturer = qt_descriptor_text(maker.value_or(*vid_text));
        const std::string serial = udev_property_text(read_attribute(*usb + "/serial").value_or(std::string()));
        // A missing or blank serial number leaves the field without value, and the hardware id
        // then has no SER part.
        if (!serial.empty())
            port.serial_number = QString::fromUtf8(serial.c_str());
        port.hwid = hardware_id(port.device, port.vid, port.pid, port.serial_number);
        ports.push_back(std::move(port));
    }
    // Replaced only once the listing is complete; an exception before this keeps the earlier set.
    outside_usb_ = std::move(outside_usb);
    return ports;
}

bool SysfsPortFacility::handled_by_udev(const std::string& tty_folder) const
{
    if (::access(udev_data_.c_str(), F_OK) != 0)
        return true;  // no udev here: nothing to wait for
    // udev names its record of a character device "c<major>:<minor>".
    const std::optional<std::string> numbers = read_attribute(tty_folder + "/dev");
    // A dev file holding "166:0" leads to the record "c166:0". If the numbers cannot be read, the
    // port counts as not handled.
    return numbers && ::access((udev_data_ + "/c" + *numbers).c_str(), F_OK) == 0;
}

std::unique_ptr<SerialPortFacility> system_port_facility(int vid, int pid)
{
#ifdef Q_OS_LINUX
    // If the class folder is absent or unreadable, Qt's listing is used on Linux too.
    if (::access("/sys/class/tty", R_OK) == 0)
        return std::make_unique<SysfsPortFacility>("/sys", "/run/udev/data", vid, pid);
#endif
    return std::make_unique<QtSerialPortFacility>();
}
