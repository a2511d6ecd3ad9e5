#pragma once

#include "AlarmText.h"

#include <QDBusConnection>
#include <functional>
#include <optional>

// Sends desktop notifications through org.freedesktop.Notifications on the
// bus it is given. A call is never waited for, so a slow or missing
// notification service cannot hold up the window; its reply is dropped.
class DesktopNotifier {
public:
    explicit DesktopNotifier(const QDBusConnection& bus);
    // Connects to the bus at the first notification: the program's start does
    // not wait for the session bus (or for its launch where there is none).
    explicit DesktopNotifier(std::function<QDBusConnection()> connect_bus);

    // Urgent notifications stay until the user dismisses them.
    void notify(const NotificationText& text, bool urgent);

private:
    std::function<QDBusConnection()> connect_bus_;
    std::optional<QDBusConnection> bus_;
};
