/*
 * Runs the notifier against a private session bus, so what arrives at the notification service can
 * be read back. Readings go into SensorAlarms, which passes its alarm changes to DesktopNotifier.
 * A test that expects messages must offer the service first and wait for
 * everything_sent_has_arrived before it looks at the received list.
 */
#include "DesktopNotifier.h"
#include "ManualClock.h"
#include "PrivateSessionBus.h"
#include "SensorAlarms.h"

#include <gtest/gtest.h>

namespace {

class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.started()) << "dbus-daemon did not start"; }

    PrivateSessionBus session;
    ManualClock clock_;
};

TEST_F(DesktopNotifierTest, AReadingAboveTheLimitSendsExactlyOneNotification)
{
    ASSERT_TRUE(session.offer_service());
    DesktopNotifier notifier(session.bus);
    SensorAlarms alarms(clock_, notifier, QStringLiteral("Oven 2"), {std::nullopt, 30.0, std::nullopt});
    // 31.0 crosses the limit of 30.0 and starts the alarm; 31.5, 30.5 and 32.0 stay above it, so
    // they belong to the same alarm and send nothing more.
    for (double reading : {29.0, 31.0, 31.5, 30.5, 32.0}) {
        clock_.advance_us(1'000'000);
        alarms.reading(reading, clock_.now_us());
    }
    ASSERT_TRUE(session.everything_sent_has_arrived());
    ASSERT_EQ(session.service.received.size(), 1u);
    EXPECT_EQ(session.service.received[0].summary, QStringLiteral("Oven 2: HIGH"));
    EXPECT_EQ(session.service.received[0].body, QStringLiteral("31.00 \u00b0C is above the limit of 30.00 \u00b0C."));
}

TEST_F(DesktopNotifierTest, ABusConnectedAtTheFirstNotificationIsConnectedOnceAndUsed)
{
    ASSERT_TRUE(session.offer_service());
    int connections = 0;
    DesktopNotifier notifier([&] {
        ++connections;
        return session.bus;
    });
    // Constructing the notifier must not call the function yet; the first notify does, and the
    // second reuses that connection.
    EXPECT_EQ(connections, 0);
    notifier.notify({QStringLiteral("one"), QStringLiteral("b")}, false);
    notifier.notify({QStringLiteral("two"), QStringLiteral("b")}, true);
    EXPECT_EQ(connections, 1);
    ASSERT_TRUE(session.everything_sent_has_arrived());
    ASSERT_EQ(session.service.received.size(), 2u);
    EXPECT_EQ(session.service.received[1].summary, QStringLiteral("two"));
}

TEST_F(DesktopNotifierTest, WithoutAServiceTheAlarmIsStillTold)
{
    DesktopNotifier notifier(session.bus);
    SensorAlarms alarms(clock_, notifier, QStringLiteral("Oven 2"), {std::nullopt, 30.0, std::nullopt});
    std::vector<AlarmEvent> told;
    QObject::connect(&alarms, &SensorAlarms::alarm_changed_signal,
                     [&told](const AlarmEvent& event) { told.push_back(event); });
    // No service was offered, yet the start at 31.0 and the end at 29.0 must both reach the
    // signal.
    alarms.reading(31.0, clock_.now_us());
    alarms.reading(29.0, clock_.now_us());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].edge, AlarmEdge::End);
    EXPECT_FALSE(session.everything_sent_has_arrived());  // nobody answers

    // A connection under an unknown name is a disconnected one; notify just has to return.
    DesktopNotifier no_bus(QDBusConnection(QStringLiteral("never connected")));
    no_bus.notify({QStringLiteral("s"), QStringLiteral("b")}, true);
}

}  // namespace
