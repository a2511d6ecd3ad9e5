/*
 * Runs the publisher and its MQTT client against a real mosquitto process and judges them by what
 * the broker accepts and by what separate subscribers receive. Each test starts a broker in the
 * fixture's temporary folder, and where delivery matters it waits for the subscription before
 * anything is published. Readings go into the publisher, wait in its outbox, reach the broker and
 * come back as messages whose seq numbers are compared with the run from 1 up. Broker data and
 * outbox stay in that folder when the objects using them are stopped or destroyed, which is what
 * the restart tests build on. Results arrive asynchronously, so the tests poll with wait_until
 * rather than check once.
 */
#include "Broker.h"
#include "Publisher.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;

// Microseconds, fixed so that expected times can be worked out. It is a multiple of 1000, so
// start_us / 1000 gives the exact milliseconds that the payloads carry.
constexpr std::int64_t start_us = 1'615'000'000'000'000;

// The clock for clients that talk to the broker in real time. The password test passes its own
// hand-moved clock instead.
std::chrono::steady_clock::time_point real_now()
{
    return std::chrono::steady_clock::now();
}

// A payload that is not a JSON object gives an empty object. Its seq then reads as 0, which is in
// no one_to() set, so a broken payload fails the comparison rather than vanishing.
QJsonObject json(const Message& message)
{
    return QJsonDocument::fromJson(message.payload).object();
}

// A set, because QoS 1 may deliver a message more than once: comparing it with one_to() finds gaps
// and strays but accepts repeats and any order. JSON numbers are doubles, which hold whole numbers
// up to 2^53 exactly.
std::set<std::uint64_t> seqs_of(const Subscriber& subscriber, const QString& topic)
{
    std::set<std::uint64_t> seqs;
    for (const Message& message : subscriber.messages())
        if (message.topic == topic)
            seqs.insert(static_cast<std::uint64_t>(json(message)[QStringLiteral("seq")].toDouble()));
    return seqs;
}

// The seqs a complete stream has: one_to(3) is {1, 2, 3}, and one_to(0) is empty.
std::set<std::uint64_t> one_to(std::uint64_t last)
{
    std::set<std::uint64_t> seqs;
    for (std::uint64_t seq = 1; seq <= last; ++seq)
        seqs.insert(seq);
    return seqs;
}

// The seqs up to last that did not come, for a failure's message.
std::string missing(const std::set<std::uint64_t>& got, std::uint64_t last)
{
    std::string text = "missing:";
    for (std::uint64_t seq = 1; seq <= last; ++seq)
        if (!got.count(seq))
            text += ' ' + std::to_string(seq);
    return text;
}

// The folder belongs to the fixture, so it outlives the brokers and publishers that are locals of
// a test body; they are gone before their files are removed.
class BrokerTest : public ::testing::Test {
protected:
    // Takes the port from the broker, so the broker must be constructed first, though it need not
    // be running. Each call names the same outbox folder and client id, which is how a second
    // publisher in one test finds the cursor the first one left.
    PublisherSetup setup(const Broker& broker, MqttVersion version = MqttVersion::V5) const
    {
        PublisherSetup made;
        made.broker.host = QStringLiteral("127.0.0.1");
        made.broker.port = broker.port();
        made.broker.version = version;
        made.broker.client_id = QStringLiteral("bench-7");
        made.outbox_folder = folder.filePath(QStringLiteral("outbox"));
        // One second. Readings closer together than this are thinned out, so feed() spaces its own
        // wider.
        made.interval_us = 1'000'000;
        return made;
    }

    // Readings one a second apart, each published.
    void feed(Publisher& publisher, const QString& serial, int count)
    {
        for (int i = 0; i < count; ++i) {
            // fed_ carries on from call to call, so time does not jump back: the first reading of
            // a second feed of 20 is at 20 * 1.1 = 22 s. Steps of 1.1 s exceed the 1 s interval,
            // so each reading gets a seq and seqs can be counted from the feeds.
            const std::int64_t at_us = start_us + fed_ * 1'100'000;
            publisher.reading(serial, QStringLiteral("Bench"), {20.0 + fed_ * 0.01, at_us, at_us, Alarm::None});
            ++fed_;
        }
    }

    QTemporaryDir folder;
    std::ostringstream errors;
    int fed_ = 0;
};

// The same expectations under both protocol versions: the topics and payloads must not depend on
// the one in use.
class SchemaTest : public BrokerTest, public ::testing::WithParamInterface<MqttVersion> {};

TEST_P(SchemaTest, topics_payloads_retained_statuses_and_discovery)
{
    Broker broker(folder.filePath(QStringLiteral("broker")));
    broker.start();
    // Subscribed before the publisher exists. Readings are not retained, so one published before
    // this subscription would be lost to the test.
    Subscriber everything(broker.port(), QStringLiteral("#"));
    ASSERT_TRUE(wait_until([&] { return everything.subscribed(); }));
    PublisherSetup made = setup(broker, GetParam());
    made.home_assistant = true;
    Publisher publisher(made, real_now, errors);

    // Wildcards and a slash in a serial stay inside one topic level.
    const QString serial = QStringLiteral("S/1+#");
    // Each character that has a meaning in topics becomes an underscore and its hex code: / is
    // _2F, + is _2B and # is _23. So S/1+# gives S, _2F, 1, _2B, _23.
    const QString level = QStringLiteral("S_2F1_2B_23");
    // The quotes and the line break have to be escaped in JSON; the checks below expect the name
    // back unchanged.
    const QString name = QStringLiteral("Bench \"A\"\n");
    publisher.sensor_connected(serial, name);
    publisher.reading(serial, name, {21.5, start_us, start_us, Alarm::None});
    // Within the interval: not published.
    publisher.reading(serial, name, {21.6, start_us + 500'000, start_us + 500'000, Alarm::None});
    // 1.2 s after the first reading, so past the interval. It must come out as seq 2: the reading
    // skipped in between uses up no number.
    publisher.reading(serial, name, {30.25, start_us + 1'200'000, start_us + 1'200'000, Alarm::High});
    ASSERT_TRUE(wait_until([&] { return publisher.client().state() == LinkState::Connected; }));
    // Events take milliseconds where readings take microseconds; this is the same moment as the
    // second reading.
    publisher.alarm_event({serial, name, AlarmChange::Started, Alarm::High, start_us / 1000 + 1200, 30.25});

    const QString reading_topic = QStringLiteral("caldrix/%1/reading").arg(level);
    // Equality, not inclusion: if the reading inside the interval had been published too, a seq 3
    // would make this fail.
    ASSERT_TRUE(wait_until([&] { return seqs_of(everything, reading_topic) == one_to(2); }));
    ASSERT_TRUE(
        wait_until([&] { return everything.latest(QStringLiteral("caldrix/%1/event").arg(level)).has_value(); }));
    std::vector<QJsonObject> readings;
    for (const Message& message : everything.messages())
        if (message.topic == reading_topic) {
            EXPECT_FALSE(message.retained);
            readings.push_back(json(message));
        }
    ASSERT_EQ(readings.size(), 2u);
    const QJsonObject& second = readings[1];
    EXPECT_EQ(second[QStringLiteral("v")].toInt(), 1);
    EXPECT_EQ(second[QStringLiteral("serial")].toString(), serial);
    EXPECT_EQ(second[QStringLiteral("name")].toString(), name);
    EXPECT_EQ(second[QStringLiteral("seq")].toInt(), 2);
    // Compared as a double because 1'615'000'001'200 does not fit the int that toInt() returns.
    EXPECT_EQ(second[QStringLiteral("t_ms")].toDouble(), static_cast<double>(start_us / 1000 + 1200));
    EXPECT_EQ(second[QStringLiteral("time")].toString(), iso_time_with_offset(start_us / 1000 + 1200));
    EXPECT_EQ(second[QStringLiteral("celsius")].toDouble(), 30.25);
    EXPECT_EQ(second[QStringLiteral("alarm")].toString(), QStringLiteral("high"));
    EXPECT_TRUE(readings[0][QStringLiteral("alarm")].isNull());
    const QJsonObject event = json(*everything.latest(QStringLiteral("caldrix/%1/event").arg(level)));
    EXPECT_EQ(event[QStringLiteral("event")].toString(), QStringLiteral("alarm_started"));

    // A newcomer gets the statuses and the discovery config as retained messages.
    Subscriber newcomer(broker.port(), QStringLiteral("#"));
    // A second subscriber is needed to see retention. The broker marks a message as retained when
    // it sends it because of a new subscription, while one passed on to a subscription already in
    // place normally arrives without the mark.
    const QString client_status = QStringLiteral("caldrix/client/bench-7/status");
    const QString sensor_status = QStringLiteral("caldrix/%1/status").arg(level);
    const QString config = QStringLiteral("homeassistant/sensor/caldrix_%1/config").arg(level);
    ASSERT_TRUE(wait_until(
        [&] { return newcomer.latest(client_status) && newcomer.latest(sensor_status) && newcomer.latest(config); }));
    EXPECT_TRUE(newcomer.latest(client_status)->retained);
    EXPECT_EQ(newcomer.latest(client_status)->payload, "online");
    EXPECT_TRUE(newcomer.latest(sensor_status)->retained);
    EXPECT_EQ(newcomer.latest(sensor_status)->payload, "connected");
    EXPECT_TRUE(newcomer.latest(config)->retained);
    // The config ties the entity to the topic the readings really went to, so a change in how
    // topics are built must reach both places.
    const QJsonObject discovery = json(*newcomer.latest(config));
    EXPECT_EQ(discovery[QStringLiteral("unique_id")].toString(), QStringLiteral("caldrix_") + level);
    EXPECT_EQ(discovery[QStringLiteral("device_class")].toString(), QStringLiteral("temperature"));
    EXPECT_EQ(discovery[QStringLiteral("unit_of_measurement")].toString(), QStringLiteral("°C"));
    EXPECT_EQ(discovery[QStringLiteral("state_class")].toString(), QStringLiteral("measurement"));
    EXPECT_EQ(discovery[QStringLiteral("state_topic")].toString(), reading_topic);
    // Availability follows the publisher's own status topic, the one its will turns to "offline",
    // so the reading is not shown as current when the program has gone.
    EXPECT_EQ(discovery[QStringLiteral("availability")].toArray().first().toObject()[QStringLiteral("topic")],
              client_status);
    EXPECT_EQ(discovery[QStringLiteral("name")].toString(), name);

    publisher.sensor_disconnected(serial);
    // This subscriber keeps the earlier "connected" as well; latest() looks at the newest message
    // on the topic, so the wait ends with the change.
    ASSERT_TRUE(wait_until([&] { return everything.latest(sensor_status)->payload == "disconnected"; }));
    EXPECT_EQ(publisher.state_line(), QStringLiteral("connected"));
}

INSTANTIATE_TEST_SUITE_P(Versions, SchemaTest, ::testing::Values(MqttVersion::V311, MqttVersion::V5));

// The parameter is the signal that ends the broker. SIGTERM lets mosquitto shut down in order and
// save its state; SIGKILL leaves it only what it had already saved.
class BrokerCrashTest : public BrokerTest, public ::testing::WithParamInterface<int> {};

// Four batches of twenty: 1 to 20 are acknowledged, 21 to 40 go to a frozen broker, 41 to 60 come
// while it is gone and 61 to 80 after it is back. The first batch must survive in the broker's
// persistence, the others in the publisher's outbox until the broker acknowledges them.
TEST_P(BrokerCrashTest, every_seq_reaches_a_persistent_subscriber_across_a_broker_stopped_mid_stream)
{
    Broker broker(folder.filePath(QStringLiteral("broker")));
    broker.start();
    auto subscriber =
        std::make_unique<Subscriber>(broker.port(), QStringLiteral("caldrix/+/reading"), QStringLiteral("telegraf-1"));
    // The subscription must be confirmed before the subscriber leaves: without it the broker would
    // have no session to queue the stream for.
    ASSERT_TRUE(wait_until([&] { return subscriber->subscribed(); }));
    // Away before the stream starts, so the broker queues every seq for it, and gone by the broker's own
    // account before the first one. Mosquitto saves on queueing; sending a message straight to a connected
    // subscriber makes no save, and a kill before that subscriber acknowledges it loses it.
    subscriber->stop();
    broker.wait_idle();
    Publisher publisher(setup(broker), real_now, errors);
    ASSERT_TRUE(wait_until([&] { return publisher.client().state() == LinkState::Connected; }));

    const QString serial = QStringLiteral("A1");
    const QString reading_topic = QStringLiteral("caldrix/A1/reading");
    feed(publisher, serial, 20);
    // The cursor moves over an unbroken run of acknowledgements, so 20 means that the broker has
    // taken over responsibility for each seq from 1 to 20.
    ASSERT_TRUE(wait_until([&] { return publisher.outbox(serial)->acknowledged_through() == 20; }));
    broker.wait_idle();
    // Twenty more sent to a broker that reads no more, then it goes.
    broker.freeze();
    // The connection still looks open, so these can be sent, but no acknowledgement comes back
    // while the broker is frozen. The publisher must go on counting them as waiting.
    feed(publisher, serial, 20);
    broker.stop(GetParam());
    feed(publisher, serial, 20);
    // The client learns of the loss through its own socket, some time after the process has ended,
    // so the state line is read only after this wait.
    ASSERT_TRUE(wait_until([&] { return publisher.client().state() == LinkState::Connecting; }));
    // Twenty, and those of the frozen twenty that SIGTERM let the broker take before it went.
    EXPECT_TRUE(publisher.state_line().contains(
        QRegularExpression(QStringLiteral("^connecting, [2-4][0-9] readings waiting$"))))
        << publisher.state_line().toStdString();
    // Same port and same data folder: the publisher reconnects without being told anything new,
    // and the broker finds the session of telegraf-1 again.
    broker.start();
    feed(publisher, serial, 20);
    // Reaches 80 with the subscriber still away, because QoS 1 acknowledgements to the publisher
    // come from the broker and not from the receivers.
    ASSERT_TRUE(wait_until([&] { return publisher.outbox(serial)->acknowledged_through() == 80; }));
    // The same client id resumes the old session and so receives its queue. The new object is
    // constructed before the assignment destroys the old one; that one was stopped earlier, so the
    // two do not fight over the id.
    subscriber =
        std::make_unique<Subscriber>(broker.port(), QStringLiteral("caldrix/+/reading"), QStringLiteral("telegraf-1"));
    // Kept outside the lambda so that, on a timeout, the failure names the seqs absent at the last
    // poll.
    std::set<std::uint64_t> all;
    EXPECT_TRUE(wait_until([&] {
        all = seqs_of(*subscriber, reading_topic);
        return all == one_to(80);
    })) << missing(all, 80);
    EXPECT_EQ(publisher.waiting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Signals, BrokerCrashTest, ::testing::Values(SIGTERM, SIGKILL));

// Seqs 1 to 3 are acknowledged, and 4 to 6 are given with no broker to take them. The second
// publisher must start from the stored cursor, send 4 to 6 again and number the next reading 7.
TEST_F(BrokerTest, a_publisher_made_again_resends_from_its_cursor_and_its_will_says_offline_meanwhile)
{
    Broker broker(folder.filePath(QStringLiteral("broker")));
    broker.start();
    Subscriber subscriber(broker.port(), QStringLiteral("caldrix/#"), QStringLiteral("telegraf-1"));
    ASSERT_TRUE(wait_until([&] { return subscriber.subscribed(); }));
    const QString serial = QStringLiteral("A1");
    const QString reading_topic = QStringLiteral("caldrix/A1/reading");
    const QString client_status = QStringLiteral("caldrix/client/bench-7/status");

    auto publisher = std::make_unique<Publisher>(setup(broker), real_now, errors);
    feed(*publisher, serial, 3);
    ASSERT_TRUE(wait_until([&] { return publisher->outbox(serial)->acknowledged_through() == 3; }));
    broker.stop(SIGTERM);
    // With the broker gone, these three can survive the publisher's end only in its outbox.
    feed(*publisher, serial, 3);
    publisher.reset();  // no goodbye, nothing saved on the way out
    broker.start();

    publisher = std::make_unique<Publisher>(setup(broker), real_now, errors);
    // The new publisher has had no reading of this sensor yet, so the sensor is announced before
    // its outbox is asked for.
    publisher->sensor_connected(serial, QStringLiteral("Bench"));
    EXPECT_EQ(publisher->outbox(serial)->acknowledged_through(), 3u);
    // Nothing here reconnects the subscriber: the same object has to come back after the restart
    // by itself, and it still holds 1 to 3 from before.
    ASSERT_TRUE(wait_until([&] { return seqs_of(subscriber, reading_topic) == one_to(6); }));
    feed(*publisher, serial, 1);
    ASSERT_TRUE(wait_until([&] { return seqs_of(subscriber, reading_topic) == one_to(7); }));
    ASSERT_TRUE(wait_until([&] { return subscriber.latest(client_status)->payload == "online"; }));

    // The publisher leaves without a goodbye, so the broker sends out the will the client left
    // with it on connecting: "offline" on the status topic.
    publisher.reset();
    ASSERT_TRUE(wait_until([&] { return subscriber.latest(client_status)->payload == "offline"; }));
    // Subscribes after the will was sent, so it can get "offline" only if the will was a retained
    // message, replacing the retained "online".
    Subscriber newcomer(broker.port(), client_status);
    ASSERT_TRUE(wait_until([&] { return newcomer.latest(client_status).has_value(); }));
    EXPECT_TRUE(newcomer.latest(client_status)->retained);
    EXPECT_EQ(newcomer.latest(client_status)->payload, "offline");
}

// The bytes waiting unread in the only socket of this process that is
// connected to port.
int unread_bytes_from(int port)
{
    // Tries descriptors by number. getpeername fails for a number that is not open, is no socket
    // or has no peer, and the loop passes on. size is set afresh each round because the call
    // overwrites it.
    for (int socket = 0; socket < 1024; ++socket) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && peer.sin_family == AF_INET
            && ntohs(peer.sin_port) == port) {
            // FIONREAD tells how much lies in the receive buffer without taking it out, so looking
            // does not disturb what the test measures.
            int count = 0;
            return ioctl(socket, FIONREAD, &count) == 0 ? count : -1;
        }
    }
    // No such connection. -1 meets neither "at least 12" nor "equal to 0", so a lost connection
    // cannot pass for either.
    return -1;
}

TEST_F(BrokerTest, a_bursts_acknowledgements_are_read_with_the_next_burst_or_after_the_hold)
{
    Broker broker(folder.filePath(QStringLiteral("broker")));
    broker.start();
    // 3.1.1: every acknowledgement is four bytes.
    BrokerConnection connection = setup(broker, MqttVersion::V311).broker;
    // The client is used here without a Publisher, so the test itself supplies the topic on which
    // it announces "online".
    connection.status_topic = QStringLiteral("bench-7/status");
    MqttClient client(connection, real_now);
    std::set<int> acknowledged;
    QObject::connect(&client, &MqttClient::acknowledged_signal, [&](int id) { acknowledged.insert(id); });
    // Connected, and its "online" acknowledged.
    ASSERT_TRUE(wait_until([&] { return client.state() == LinkState::Connected && !acknowledged.empty(); }));

    // The acknowledgement of "online" was taken in before this, so its four bytes are not counted
    // among the twelve awaited below.
    client.begin_burst();
    std::set<int> sent;
    for (const char* topic : {"burst/a", "burst/b", "burst/c"})
        sent.insert(client.publish(QString::fromLatin1(topic), "23.5", 1, false).value());
    // An hour is far beyond the length of the test, so the hold cannot run out: what reads the
    // acknowledgements has to be the next begin_burst().
    client.end_burst(1h);
    // Every acknowledgement has come, and the event loop leaves them unread.
    ASSERT_TRUE(wait_until([&] { return unread_bytes_from(broker.port()) >= 12; }));
    // Gives the event loop its chance to read the socket. Three acknowledgements of four bytes are
    // there, and it must leave all 12 alone.
    QCoreApplication::processEvents();
    for (const int id : sent)
        EXPECT_FALSE(acknowledged.count(id)) << id;
    // Reads what has come before it returns: the checks below follow at once, with no turn of the
    // event loop in between.
    client.begin_burst();
    for (const int id : sent)
        EXPECT_TRUE(acknowledged.count(id)) << id;
    // 0 rather than -1 also shows that the connection is still open.
    EXPECT_EQ(unread_bytes_from(broker.port()), 0);

    // No burst follows this one's: its acknowledgement comes after the hold.
    const int last = client.publish(QStringLiteral("burst/d"), "23.6", 1, false).value();
    // A short hold this time, and no further begin_burst(), so the acknowledgement has to be read
    // when the 10 ms are over.
    client.end_burst(10ms);
    EXPECT_TRUE(wait_until([&] { return acknowledged.count(last) == 1; }));
}

class RefusalTest : public BrokerTest, public ::testing::WithParamInterface<MqttVersion> {};

// The pauses run 1, 2, 4, 8, 16 and 32 s and then 60 s, not 64: after the attempt at 63 s the next
// falls at 123 s. The loop covers 240 * 0.5 = 120 s, which ends between the two.
TEST_P(RefusalTest, a_wrong_password_is_refused_and_asked_again_only_after_growing_pauses)
{
    const QString passwords = folder.filePath(QStringLiteral("passwords"));
    // -c creates the file and -b takes the password from the command line, so nothing is asked at
    // a prompt. A tool that cannot be started gives a result other than 0 and ends the test here.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mosquitto_passwd"),
                                {QStringLiteral("-b"), QStringLiteral("-c"), passwords, QStringLiteral("lab"),
                                 QStringLiteral("right")}),
              0);
    Broker broker(folder.filePath(QStringLiteral("broker")),
                  QStringLiteral("password_file %1\nallow_anonymous false").arg(passwords));
    broker.start();
    BrokerConnection connection = setup(broker, GetParam()).broker;
    connection.username = QStringLiteral("lab");
    connection.password = QStringLiteral("wrong");
    connection.status_topic = QStringLiteral("caldrix/client/bench-7/status");
    // Moves only when the loop below moves it, so two minutes of pauses take far less real time.
    std::chrono::steady_clock::time_point now{};
    MqttClient client(connection, [&] { return now; });

    // Two minutes by the client's clock, in half seconds, each attempt answered before the clock moves.
    for (int step = 0; step < 240; ++step) {
        // The broker answers in real time while the clock is moved by hand. Moving on during an
        // attempt would charge the answer's delay to the pauses and shift the attempts that
        // follow.
        ASSERT_TRUE(wait_until([&] { return !client.attempt_in_progress(); }));
        now += 500ms;
        // Lets the client compare the new time with its next attempt.
        client.service();
    }
    EXPECT_EQ(client.state(), LinkState::Refused);
    // "Connection Refused: not authorised." in 3.1.1, "Not authorized" in 5.
    EXPECT_TRUE(client.refusal().contains(QStringLiteral("authori"), Qt::CaseInsensitive))
        << client.refusal().toStdString();
    // At 0, 1, 3, 7, 15, 31 and 63 s; the next would be at 123 s.
    EXPECT_EQ(client.connect_attempts(), 7);
}

INSTANTIATE_TEST_SUITE_P(Versions, RefusalTest, ::testing::Values(MqttVersion::V311, MqttVersion::V5));

// Makes a self-signed certificate and its key, name.crt and name.key, in an existing folder.
// -nodes leaves the key without a passphrase, so that signing with it asks for nothing. A failed
// ASSERT here leaves this function, not the test that called it.
void make_certificate_authority(const QDir& folder, const QString& name)
{
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), folder.filePath(name + QStringLiteral(".key")), QStringLiteral("-out"),
                   folder.filePath(name + QStringLiteral(".crt")), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=") + name}),
              0);
}

// Needs the authority's .crt and .key to be there already. It works in two steps: a key with a
// signing request, then the request signed by the authority.
void make_server_certificate(const QDir& folder, const QString& authority)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                                 QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                 folder.filePath(QStringLiteral("server.key")), QStringLiteral("-out"),
                                 folder.filePath(QStringLiteral("server.csr")), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=127.0.0.1")}),
              0);
    QFile extensions(folder.filePath(QStringLiteral("server.ext")));
    extensions.open(QIODevice::WriteOnly);
    extensions.write("subjectAltName=IP:127.0.0.1\n");
    // Closed before openssl runs, so that the line is written out and not still in the buffer.
    extensions.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                                 folder.filePath(QStringLiteral("server.csr")), QStringLiteral("-CA"),
                                 folder.filePath(authority + QStringLiteral(".crt")), QStringLiteral("-CAkey"),
                                 folder.filePath(authority + QStringLiteral(".key")), QStringLiteral("-CAcreateserial"),
                                 QStringLiteral("-out"), folder.filePath(QStringLiteral("server.crt")),
                                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                                 extensions.fileName()}),
              0);
}

// Both clients meet the same listener and the same server certificate; what decides between them
// is the authority each was told to trust.
TEST_F(BrokerTest, tls_with_the_brokers_authority_publishes_and_with_another_is_refused)
{
    const QDir certificates(folder.filePath(QStringLiteral("certificates")));
    QDir().mkpath(certificates.path());
    make_certificate_authority(certificates, QStringLiteral("lab-ca"));
    make_certificate_authority(certificates, QStringLiteral("other-ca"));
    make_server_certificate(certificates, QStringLiteral("lab-ca"));
    // A second listener beside the broker's plain one, so TLS is used just by the clients under
    // test while the subscriber stays on the plain port.
    const int tls_port = free_port();
    // The first arg() fills %1 with the port; the second fills %2 to %4 in a single pass, so a
    // percent sign inside one path is not taken for a place to put the next.
    Broker broker(folder.filePath(QStringLiteral("broker")),
                  QStringLiteral("listener %1 127.0.0.1\ncafile %2\ncertfile %3\nkeyfile %4")
                      .arg(tls_port)
                      .arg(certificates.filePath(QStringLiteral("lab-ca.crt")),
                           certificates.filePath(QStringLiteral("server.crt")),
                           certificates.filePath(QStringLiteral("server.key"))));
    broker.start();
    Subscriber subscriber(broker.port(), QStringLiteral("caldrix/+/reading"));
    ASSERT_TRUE(wait_until([&] { return subscriber.subscribed(); }));

    PublisherSetup made = setup(broker);
    made.broker.port = tls_port;
    made.broker.tls = true;
    made.broker.ca_file = certificates.filePath(QStringLiteral("lab-ca.crt"));
    Publisher publisher(made, real_now, errors);
    feed(publisher, QStringLiteral("A1"), 2);
    EXPECT_TRUE(wait_until([&] { return seqs_of(subscriber, QStringLiteral("caldrix/A1/reading")) == one_to(2); }));

    // A copy with an id of its own: a second client under the same id would make the broker drop
    // the publisher's connection.
    BrokerConnection stranger = made.broker;
    stranger.client_id = QStringLiteral("stranger");
    stranger.ca_file = certificates.filePath(QStringLiteral("other-ca.crt"));
    stranger.status_topic = QStringLiteral("caldrix/client/stranger/status");
    MqttClient refused(stranger, real_now);
    // A failed certificate check must end as Refused with a reason that names TLS, and not look
    // like a broker that is merely out of reach.
    ASSERT_TRUE(wait_until([&] { return refused.state() == LinkState::Refused; }));
    EXPECT_TRUE(refused.refusal().contains(QStringLiteral("TLS"))) << refused.refusal().toStdString();
}

}  // namespace
