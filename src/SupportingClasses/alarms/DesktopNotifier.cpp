/*
 * Sends notifications over D-Bus, either on a connection given at construction or on one that the
 * stored function opens at the first notify() and later calls reuse.
 */
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus)
    : bus_(bus)
{
}

DesktopNotifier::DesktopNotifier(std::function<QDBusConnection()> connect_bus)
    : connect_bus_(std::move(connect_bus))
{
}

void DesktopNotifier::notify(const NotificationText& text, bool urgent)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The urgency hint must travel as a byte, so a plain int would have the wrong D-Bus type.
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue<uchar>(urgent ? 2 : 1)}};
    call << QStringLiteral("Caldrix") << 0u << QStringLiteral("org.caldrix.Caldrix") << text.summary << text.body
         << QStringList() << hints << -1;
    if (!bus_)
        bus_ = connect_bus_();
    // Does not wait for the reply, so a slow notification service cannot block the caller.
    bus_->asyncCall(call);
}
