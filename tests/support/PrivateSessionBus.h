#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>
#include <vector>

// A notification service that keeps what it is sent.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString summary;
        QString body;
    };
    std::vector<Notification> received;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
                const QVariantMap&, int);
    QStringList GetCapabilities();
};

// A session bus of the test's own (a dbus-daemon), so no desktop's
// notifications are touched: one connection for the program, one for the
// fake service, offered only when asked.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool started() const { return bus.isConnected() && service_bus_.isConnected(); }
    bool offer_service();
    // Messages from one connection arrive in the order sent, so once this
    // call is answered every Notify sent before it has been received.
    bool everything_sent_has_arrived();

    QDBusConnection bus{QString()};
    FakeNotifications service;

private:
    QProcess daemon_;
    QDBusConnection service_bus_{QString()};
};
