#pragma once

#include "AlarmText.h"

#include <QDBusConnection>

// Sends desktop notifications through org.freedesktop.Notifications on the
// bus it is given. A call is never waited for, so a slow or missing
// notification service cannot hold up the window; its reply is dropped.
class DesktopNotifier {
public:
    explicit DesktopNotifier(const QDBusConnection& bus);

    // Urgent notifications stay until the user dismisses them.
    void notify(const NotificationText& text, bool urgent);

private:
    QDBusConnection bus_;
};
