/*
 * Starts a dbus-daemon, reads the address it prints and opens two connections to it, one for the
 * program and one for the fake service. The service lives in this process and answers from the
 * event loop, so waits have to keep that loop running.
 */
#include "PrivateSessionBus.h"

#include "WaitUntil.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

uint FakeNotifications::Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                               const QStringList&, const QVariantMap&, int)
{
    received.push_back({summary, body});
    // Taken after the push, so the ids start at 1 and are never 0.
    return static_cast<uint>(received.size());
}

QStringList FakeNotifications::GetCapabilities()
{
    return {QStringLiteral("body")};
}

PrivateSessionBus::PrivateSessionBus()
{
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    // Also ends when the daemon fails to start or exits. The connections then stay unconnected and
    // started() is false.
    if (!wait_until([this] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; }))
        return;
    const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address.isEmpty())
        return;
    bus = QDBusConnection::connectToBus(address, QStringLiteral("notifier"));
    service_bus_ = QDBusConnection::connectToBus(address, QStringLiteral("service"));
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Qt keeps connections by name for the whole process, so a later bus would be handed these old
    // ones if they stayed.
    QDBusConnection::disconnectFromBus(QStringLiteral("notifier"));
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    daemon_.terminate();
    daemon_.waitForFinished();
}

bool PrivateSessionBus::offer_service()
{
    // The object comes first, so whoever sees the name on the bus finds the object already there.
    return service_bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots)
        && service_bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

bool PrivateSessionBus::everything_sent_has_arrived()
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"))));
    // An error reply, as when no service is offered, finishes the watcher too, so being finished
    // is not enough.
    return wait_until([&watcher] { return watcher.isFinished(); }) && !watcher.isError();
}
