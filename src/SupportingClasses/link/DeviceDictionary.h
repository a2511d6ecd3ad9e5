#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

// One sensor port found by a search.
struct DeviceEntry {
    QString com_port;
    QString description;
    QString hardware_data;
    std::optional<QString> serial_number;
    int vid = 0;
    int pid = 0;

    friend bool operator==(const DeviceEntry& a, const DeviceEntry& b);
    friend bool operator!=(const DeviceEntry& a, const DeviceEntry& b) { return !(a == b); }
};

// A sensor without a USB serial number still needs a text in its list item
// and its window title.
QString serial_number_text(const std::optional<QString>& serial_number);

// Port name -> DeviceEntry, kept in the order the ports were found.
class DeviceDictionary {
public:
    using const_iterator = std::vector<DeviceEntry>::const_iterator;

    // Keyed by entry.com_port; an entry under an existing key takes its place.
    void insert(const DeviceEntry& entry);
    void remove(const QString& port_name);
    bool contains(const QString& port_name) const;
    const DeviceEntry* find(const QString& port_name) const;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // Same port names with equal entries; the order does not count.
    friend bool operator==(const DeviceDictionary& a, const DeviceDictionary& b);
    friend bool operator!=(const DeviceDictionary& a, const DeviceDictionary& b) { return !(a == b); }

private:
    // A handful of sensors at most, so a linear search beats a second index.
    std::vector<DeviceEntry> entries_;
};
