/*
 * Computes the chooser's rows and the row to select, without touching a widget. With no sensor to
 * show, the list is a single status row worded by the number of open windows; otherwise a prompt
 * row comes first and one row per sensor follows, each carrying its device. The previous selection
 * is found again by comparing the full row text.
 */
#include "ChooserList.h"

QString shown_port_name(const QString& port_name, OsKind os)
{
    if (os == OsKind::Windows)
        return port_name;
    QString shown = port_name;
    // The longer prefix must go first: "/dev/cu.usb1" becomes "usb1", whereas removing "/dev/"
    // first would leave "cu.usb1".
    shown.remove(QStringLiteral("/dev/cu."));
    shown.remove(QStringLiteral("/dev/"));
    return shown;
}

QString list_item_text(const DeviceEntry& device, OsKind os)
{
    return shown_port_name(device.com_port, os) + QStringLiteral(", Serial Number: ")
        + serial_number_text(device.serial_number);
}

ChooserList build_chooser_list(const DeviceDictionary& sensors_to_show, std::size_t open_window_count,
                               const QString& previous_current_text, OsKind os, const SensorNames& names)
{
    ChooserList list;
    if (sensors_to_show.empty()) {
        QString only_item;
        if (open_window_count == 0)
            only_item = QStringLiteral("No Device Found. Plug in Device.");
        else if (open_window_count == 1)
            only_item = QStringLiteral("Displaying Connected Device");
        else
            only_item = QStringLiteral("Displaying Connected Devices");
        list.items.push_back({only_item, std::nullopt});
        return list;
    }
    list.items.push_back({QStringLiteral("Select Device"), std::nullopt});
    for (const DeviceEntry& device : sensors_to_show) {
        QString text = list_item_text(device, os);
        // The default for names is an empty function, and calling that would throw, so it is
        // tested first.
        if (const std::optional<QString> name = names ? names(device) : std::nullopt)
            text += QStringLiteral(" \u2014 ") + *name;
        list.items.push_back({text, device});
        // Index 0 is the prompt row and so also means "not found yet", which lets the first equal
        // text win. The text includes the given name, so a sensor renamed since the last rebuild
        // no longer matches and the prompt is selected.
        if (list.current_index == 0 && list.items.back().text == previous_current_text)
            list.current_index = static_cast<int>(list.items.size()) - 1;
    }
    return list;
}

bool lone_sensor_just_appeared(const DeviceDictionary& found_now, const DeviceDictionary& found_before,
                               std::size_t open_window_count)
{
    return found_now.size() == 1 && found_before.empty() && open_window_count == 0;
}
