#include "DesktopNotifier.h"
#include "ManualClock.h"
#include "SensorAlarms.h"
#include "WaitUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <gtest/gtest.h>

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
                const QVariantMap&, int)
    {
        received.push_back({summary, body});
        return static_cast<uint>(received.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

namespace {

// A session bus of the test's own, so no desktop's notifications are touched.
class PrivateSessionBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        ASSERT_TRUE(wait_until([this] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; }));
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
        bus_ = QDBusConnection::connectToBus(address, QStringLiteral("notifier"));
        service_bus_ = QDBusConnection::connectToBus(address, QStringLiteral("service"));
        ASSERT_TRUE(bus_.isConnected() && service_bus_.isConnected());
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("notifier"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        daemon_.terminate();
        daemon_.waitForFinished();
    }

    void offer_service()
    {
        ASSERT_TRUE(service_bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service_,
                                                QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service_bus_.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }

    // Messages from one connection arrive in the order sent, so once this
    // call is answered every Notify sent before it has been received.
    bool everything_sent_has_arrived()
    {
        QDBusPendingCallWatcher watcher(bus_.asyncCall(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"))));
        return wait_until([&watcher] { return watcher.isFinished(); }) && !watcher.isError();
    }

    QProcess daemon_;
    QDBusConnection bus_{QString()};
    QDBusConnection service_bus_{QString()};
    FakeNotifications service_;
    ManualClock clock_;
};

TEST_F(PrivateSessionBus, AReadingAboveTheLimitSendsExactlyOneNotification)
{
    offer_service();
    DesktopNotifier notifier(bus_);
    SensorAlarms alarms(clock_, notifier, QStringLiteral("Oven 2"), {std::nullopt, 30.0, std::nullopt});
    for (double reading : {29.0, 31.0, 31.5, 30.5, 32.0}) {
        clock_.advance_us(1'000'000);
        alarms.reading(reading, clock_.now_us());
    }
    ASSERT_TRUE(everything_sent_has_arrived());
    ASSERT_EQ(service_.received.size(), 1u);
    EXPECT_EQ(service_.received[0].summary, QStringLiteral("Oven 2: HIGH"));
    EXPECT_EQ(service_.received[0].body, QStringLiteral("31.00 \u00b0C is above the limit of 30.00 \u00b0C."));
}

TEST_F(PrivateSessionBus, WithoutAServiceTheAlarmIsStillTold)
{
    DesktopNotifier notifier(bus_);
    SensorAlarms alarms(clock_, notifier, QStringLiteral("Oven 2"), {std::nullopt, 30.0, std::nullopt});
    std::vector<AlarmEvent> told;
    QObject::connect(&alarms, &SensorAlarms::alarm_changed_signal,
                     [&told](const AlarmEvent& event) { told.push_back(event); });
    alarms.reading(31.0, clock_.now_us());
    alarms.reading(29.0, clock_.now_us());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].edge, AlarmEdge::End);
    EXPECT_FALSE(everything_sent_has_arrived());  // nobody answers

    DesktopNotifier no_bus(QDBusConnection(QStringLiteral("never connected")));
    no_bus.notify({QStringLiteral("s"), QStringLiteral("b")}, true);
}

}  // namespace

#include "desktop_notifier_test.moc"
