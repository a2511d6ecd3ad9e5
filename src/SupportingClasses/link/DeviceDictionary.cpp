/*
 * Keeps device entries in a vector with at most one entry per port. Lookup, replacement and
 * removal share one port test, and comparing two dictionaries builds on find.
 */
#include "DeviceDictionary.h"

#include <algorithm>
#include <tuple>

namespace {

auto fields(const DeviceEntry& e)
{
    // Equality sees only the members tied here, so a new member of DeviceEntry has to be added to
    // count.
    return std::tie(e.com_port, e.description, e.hardware_data, e.serial_number, e.vid, e.pid);
}

auto has_port(const QString& port_name)
{
    // The name is held by reference, so the returned test must not outlive it.
    return [&port_name](const DeviceEntry& e) { return e.com_port == port_name; };
}

}  // namespace

bool operator==(const DeviceEntry& a, const DeviceEntry& b)
{
    return fields(a) == fields(b);
}

void DeviceDictionary::insert(const DeviceEntry& entry)
{
    const auto existing = std::find_if(entries_.begin(), entries_.end(), has_port(entry.com_port));
    // Overwriting keeps the position: with COM3 and COM5 held, inserting COM3 again leaves it
    // first.
    if (existing != entries_.end())
        *existing = entry;
    else
        entries_.push_back(entry);
}

void DeviceDictionary::remove(const QString& port_name)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), has_port(port_name)), entries_.end());
}

bool DeviceDictionary::contains(const QString& port_name) const
{
    return find(port_name) != nullptr;
}

const DeviceEntry* DeviceDictionary::find(const QString& port_name) const
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), has_port(port_name));
    // The pointer leads into the vector, so a later insert or remove can invalidate it.
    return found != entries_.end() ? &*found : nullptr;
}

bool operator==(const DeviceDictionary& a, const DeviceDictionary& b)
{
    // Keys are unique, so equal sizes and every entry of a matched in b is enough.
    return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&b](const DeviceEntry& e) {
               const DeviceEntry* other = b.find(e.com_port);
               return other != nullptr && *other == e;
           });
}

QString serial_number_text(const std::optional<QString>& serial_number)
{
    // Only an absent number becomes Unknown; one that is present but empty is returned as it is.
    return serial_number ? *serial_number : QStringLiteral("Unknown");
}
