/*
 * Checks what reaches an MQTT broker by subscribing to it and comparing the messages that come
 * back with what a sensor sent. The in-process fixture builds the publisher by hand, opens a
 * window on a sensor and reads JSON readings, events and plain-text statuses. The other fixture
 * writes a settings file, starts a separate process and looks at how its session ends. Messages
 * arrive asynchronously, so both subscribe before the sensor shows up and poll with wait_until
 * before they compare anything.
 */
#include "AppFixture.h"
#include "Broker.h"
#include "LoadMainWindow.h"
#include "PublishingService.h"
#include "SensorSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <csignal>
#include <sstream>
#include <tuple>

namespace {

const QString sensor_status = QStringLiteral("caldrix/S1/status");

// Waits until the latest message on topic is payload.
bool reads(const Subscriber& subscriber, const QString& topic, const QByteArray& payload)
{
    // Only the newest message counts: a payload that was already replaced by another is not found.
    // Before the first message the optional is empty, and the poll goes on.
    return wait_until([&] {
        const std::optional<Message> latest = subscriber.latest(topic);
        return latest && latest->payload == payload;
    });
}

// A window on a pty sensor, the program's publisher and a real broker.
class PublishingWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        broker.start();
        PublishSettings settings;
        settings.enabled = true;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = broker.port();
        settings.client_id = QStringLiteral("bench-7");
        // The tests move the clock 200 ms between readings, twice this interval, so no reading is
        // held back as too early.
        settings.interval = QStringLiteral("100ms");
        // The service runs on real time, while the readings are stamped from the fixture's clock,
        // which moves only when a test advances it.
        service = std::make_unique<PublishingService>(
            settings, data_folder.filePath(QStringLiteral("outbox")), [] { return std::chrono::steady_clock::now(); },
            errors);
        // A plain pointer lent to the fixture; the unique_ptr keeps ownership. It is set before
        // start_chooser(), so the chooser and its windows start out with a publisher.
        publishing = service.get();
    }

    void TearDown() override
    {
        // The base goes first, while the service still exists, because the fixture holds only a
        // plain pointer to it.
        AppFixture::TearDown();
        service.reset();
    }

    // Keeps the order of messages(), which the tests rely on when they match entries by index. A
    // payload that is not a JSON object still counts, as an empty object.
    std::vector<QJsonObject> payloads(const QString& topic) const
    {
        std::vector<QJsonObject> found;
        for (const Message& message : subscriber->messages())
            if (message.topic == topic)
                found.push_back(QJsonDocument::fromJson(message.payload).object());
        return found;
    }

    std::vector<QJsonObject> readings() const { return payloads(QStringLiteral("caldrix/S1/reading")); }

    bool status_is(const QByteArray& payload) const { return reads(*subscriber, sensor_status, payload); }

    // The window of sensor S1, which opens by itself, with a subscriber to everything published.
    DeviceWindow* open_subscribed_window()
    {
        // Subscribed, and confirmed so, before the sensor is plugged in; otherwise the first
        // messages could go out with nobody listening.
        subscriber = std::make_unique<Subscriber>(broker.port(), QStringLiteral("caldrix/#"));
        // EXPECT, not ASSERT: a fatal assertion needs a function that returns void, and this one
        // returns the window.
        EXPECT_TRUE(wait_until([&] { return subscriber->subscribed(); }));
        PtySensor& sensor = plug_sensor(QStringLiteral("S1"));
        start_chooser();
        chooser->check_for_device_changes();
        return window_for(sensor.slave_path());
    }

    QTemporaryDir broker_folder;
    // Member order matters, since destruction runs backwards: the subscriber and the service go
    // before the broker, the broker before its folder, and the service before the errors stream it
    // was given by reference.
    Broker broker{broker_folder.path()};
    std::ostringstream errors;
    std::unique_ptr<PublishingService> service;
    std::unique_ptr<Subscriber> subscriber;
};

TEST_F(PublishingWindowTest, a_windows_readings_reach_the_broker_and_its_sensor_comes_and_goes)
{
    DeviceWindow* window = open_subscribed_window();
    ASSERT_NE(window, nullptr);
    PtySensor& sensor = *sensors.front();

    // Readings 0.2 s apart at "100ms": each is published, without recording.
    const std::vector<double> sent = {20.5, 21.0, -3.25};
    for (const double celsius : sent) {
        // Waiting for each reading before the clock moves again keeps its time stamp its own; the
        // count goes 1, 2, 3.
        const std::size_t expected = readings().size() + 1;
        clock.advance_us(200'000);
        sensor.send(QByteArray::number(celsius) + "\r\n");
        ASSERT_TRUE(wait_until([&] { return readings().size() == expected; }));
    }
    EXPECT_FALSE(window->record_active);
    const std::vector<QJsonObject> published = readings();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Numbering starts at 1, so index 0 carries seq 1.
        EXPECT_EQ(published[i][QStringLiteral("seq")].toInt(), static_cast<int>(i + 1));
        // Exact comparison works because 20.5, 21.0 and -3.25 have exact binary values and survive
        // the trip through text.
        EXPECT_EQ(published[i][QStringLiteral("celsius")].toDouble(), sent[i]);
        EXPECT_EQ(published[i][QStringLiteral("serial")].toString(), QStringLiteral("S1"));
        // The key has to be present with a null value: a missing key reads as undefined, for which
        // isNull() is false.
        EXPECT_TRUE(published[i][QStringLiteral("name")].isNull());
    }
    EXPECT_EQ(published[1][QStringLiteral("t_ms")].toDouble() - published[0][QStringLiteral("t_ms")].toDouble(), 200);
    EXPECT_TRUE(status_is("connected"));
    ASSERT_NE(chooser->publishing_line, nullptr);
    EXPECT_FALSE(chooser->publishing_line->isHidden());
    // Inside the chooser, below its list.
    EXPECT_GT(chooser->publishing_line->y(), chooser->devices_combo_box->geometry().bottom());
    EXPECT_LE(chooser->publishing_line->geometry().bottom(), chooser->window->centralWidget()->height());
    EXPECT_TRUE(wait_until([&] { return chooser->publishing_line->text() == QStringLiteral("MQTT: connected"); }))
        << chooser->publishing_line->text().toStdString();

    // The menu's entry: last, below "About . . ." after the one separator.
    const QList<QAction*> entries = chooser->window->findChild<QMenu*>(QStringLiteral("menuHelp"))->actions();
    EXPECT_EQ(entries.front()->text(), QStringLiteral("About . . ."));
    EXPECT_EQ(entries.back()->text(), QStringLiteral("Publish to MQTT\u2026"));
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const QAction* entry) { return entry->isSeparator(); }),
              1);

    sensor.hang_up();
    ports.unplug(sensor.slave_path());
    EXPECT_TRUE(status_is("disconnected"));
}

TEST_F(PublishingWindowTest, a_closed_windows_sensor_reads_disconnected)
{
    DeviceWindow* window = open_subscribed_window();
    ASSERT_NE(window, nullptr);
    // Handed straight to the window, not sent through the pty.
    window->update_gui_with_latest_data(QStringLiteral("21.0"), clock.monotonic_us());
    ASSERT_TRUE(status_is("connected"));
    // The sensor stays plugged in, so the status can only change because the window closed.
    window->device_window->close();
    EXPECT_TRUE(status_is("disconnected"));
}

TEST_F(PublishingWindowTest, an_alarm_is_in_the_readings_while_it_lasts_and_one_event_tells_its_start_and_end)
{
    QTemporaryDir config;
    const std::unique_ptr<QSettings> settings_file =
        open_sensor_settings(config.filePath(QStringLiteral("caldrix.conf")));
    std::ostringstream warnings;
    SensorSettingsStore store(*settings_file, warnings);
    // The 30.0 is the high limit that the steps below cross; the name should turn up in the
    // events.
    ASSERT_TRUE(store.write(sensor_key(QString(), QStringLiteral("S1")),
                            {QStringLiteral("Bath"), std::nullopt, std::nullopt, 30.0, std::nullopt}));
    sensor_settings = &store;
    DeviceWindow* window = open_subscribed_window();
    ASSERT_NE(window, nullptr);

    // Back inside the limit by its hysteresis (0.2 °C) only at 29.5.
    const std::vector<std::pair<QString, QJsonValue>> steps = {{QStringLiteral("29.0"), QJsonValue::Null},
                                                               {QStringLiteral("31.0"), QStringLiteral("high")},
                                                               {QStringLiteral("29.9"), QStringLiteral("high")},
                                                               {QStringLiteral("29.5"), QJsonValue::Null}};
    // Limit 30.0 less 0.2 gives 29.8. So 29.0 raises nothing, 31.0 starts the alarm, 29.9 is under
    // the limit but not under 29.8 and stays high, and 29.5 ends it.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        clock.advance_us(200'000);
        window->update_gui_with_latest_data(steps[i].first, clock.monotonic_us());
        ASSERT_TRUE(wait_until([&] { return readings().size() == i + 1; }));
    }
    const std::vector<QJsonObject> published = readings();
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(published[i][QStringLiteral("alarm")], steps[i].second) << steps[i].first.toStdString();

    // Each event went out before the reading that caused it.
    const std::vector<QJsonObject> events = payloads(QStringLiteral("caldrix/S1/event"));
    // Exactly two: 29.9 must not add an event, and the loop below indexes expected by this size.
    ASSERT_EQ(events.size(), 2u);
    // The last number is the index of the causing reading in published: 31.0 is step 1, 29.5 is
    // step 3.
    const std::vector<std::tuple<QString, double, std::size_t>> expected = {{QStringLiteral("alarm_started"), 31.0, 1},
                                                                            {QStringLiteral("alarm_ended"), 29.5, 3}};
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& [change, celsius, reading] = expected[i];
        EXPECT_EQ(events[i][QStringLiteral("event")].toString(), change);
        // The end event still names the alarm that ended, although the reading at that moment
        // carries null.
        EXPECT_EQ(events[i][QStringLiteral("alarm")].toString(), QStringLiteral("high"));
        EXPECT_EQ(events[i][QStringLiteral("celsius")].toDouble(), celsius);
        EXPECT_EQ(events[i][QStringLiteral("name")].toString(), QStringLiteral("Bath"));
        EXPECT_EQ(events[i][QStringLiteral("serial")].toString(), QStringLiteral("S1"));
        EXPECT_EQ(events[i][QStringLiteral("t_ms")], published[reading][QStringLiteral("t_ms")]);
    }
}

// The program as its entry runs it, in a process of its own with a home of
// its own, publishing one sensor; ended as a desktop ends it (SIGTERM).
class ProgramEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        broker.start();
        subscriber = std::make_unique<Subscriber>(broker.port(), QStringLiteral("caldrix/#"));
        ASSERT_TRUE(wait_until([&] { return subscriber->subscribed(); }));
        // QFile does not create folders, so the path must exist before the file is opened.
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("config/caldrix")));
        QFile config(home.filePath(QStringLiteral("config/caldrix/caldrix.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(
            QStringLiteral("[mqtt]\nenabled=true\nhost=127.0.0.1\nport=%1\nclient_id=bench-9\ninterval=100ms\n")
                .arg(broker.port())
                .toUtf8());
        // Closing flushes the text to disk before the child starts and reads it.
        config.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        // Lets the child open its windows without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));  // no desktop's bus, no keyring
        child.setProcessEnvironment(environment);
        child.setProgram(QStringLiteral(CALDRIX_PUBLISHING_CHILD));
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start();
        ASSERT_TRUE(child.waitForStarted());
        // Both statuses must have arrived before a test sends the signal, so that there is a live
        // session to end.
        ASSERT_TRUE(reads(*subscriber, sensor_status, "connected"));
        ASSERT_TRUE(reads(*subscriber, client_status, "online"));
    }

    void TearDown() override
    {
        // Reached with a live child when an assertion failed before it ended. SIGKILL cannot be
        // handled, so this end involves no goodbye.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
    }

    void end_child()
    {
        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
        ASSERT_TRUE(child.waitForFinished(30'000));
        // A process that dies of the signal itself reports CrashExit; NormalExit with code 0 shows
        // that it caught SIGTERM and returned from main.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
    }

    // Has to match the client_id written to the settings file in SetUp.
    const QString client_status = QStringLiteral("caldrix/client/bench-9/status");
    QTemporaryDir broker_folder;
    Broker broker{broker_folder.path()};
    std::unique_ptr<Subscriber> subscriber;
    QTemporaryDir home;
    // Declared last, so it is destroyed first, before the home folder and the broker it uses.
    QProcess child;
};

TEST_F(ProgramEndTest, says_every_sensor_disconnected_then_itself_offline)
{
    end_child();
    EXPECT_TRUE(reads(*subscriber, sensor_status, "disconnected"));
    ASSERT_TRUE(reads(*subscriber, client_status, "offline"));
    std::vector<QByteArray> statuses;
    // Both topics go into one list because the order between them is what is tested:
    // "disconnected" second to last, "offline" last.
    for (const Message& message : subscriber->messages())
        if (message.topic == sensor_status || message.topic == client_status)
            statuses.push_back(message.payload);
    EXPECT_EQ(statuses[statuses.size() - 2], "disconnected");
    // Its own goodbye: it left cleanly, so the broker had no Last Will to publish.
    EXPECT_TRUE(wait_until([&] { return broker.log().contains(QStringLiteral("Client bench-9 disconnected.")); }))
        << broker.log().toStdString();
    // Looked at only after the wait above, since an absent line proves nothing until the broker
    // has logged how the client left.
    EXPECT_FALSE(broker.log().contains(QStringLiteral("Client bench-9 closed its connection.")));
}

TEST_F(ProgramEndTest, a_broker_that_does_not_answer_does_not_hold_the_end_up)
{
    // Frozen only once SetUp has seen the client online, so the child has to end an open session
    // with a silent broker. The 30 s limit in end_child() is the bound, and no status is checked
    // afterwards.
    broker.freeze();
    end_child();
}

}  // namespace
