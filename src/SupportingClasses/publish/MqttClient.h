#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct mosquitto;

enum class MqttVersion { V311, V5 };

struct BrokerConnection {
    QString host;
    int port = 1883;
    MqttVersion version = MqttVersion::V5;
    bool tls = false;
    QString ca_file;
    QString cert_file;  // with key_file, a client certificate; both optional
    QString key_file;
    QString username;
    std::optional<QString> password;
    QString client_id;
    // Published retained as "online" on connecting; the broker publishes
    // the retained "offline" of the Last Will when the link goes without a
    // goodbye (the program crashed, was killed or lost the network).
    QString status_topic;
};

enum class LinkState { Connecting, Connected, Refused };

// A link to an MQTT broker through libmosquitto, driven from this thread's
// Qt event loop: the socket in notifiers, the keep-alive on a timer, no
// thread of its own. It keeps trying with a growing pause (1 s doubling to
// 60 s); a broker that refuses (wrong password, a certificate it does not
// trust) is reported as refused with the reason and asked again on the same
// schedule. Every attempt starts a fresh session: what was unacknowledged on
// the last link is the sender's to send again.
class MqttClient : public QObject {
    Q_OBJECT

public:
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

    // Starts the first attempt at once. now is the clock of the pauses.
    MqttClient(BrokerConnection connection, SteadyNow now, QObject* parent = nullptr);
    // Leaves without a goodbye, so the broker publishes the Last Will.
    ~MqttClient() override;

    LinkState state() const { return state_; }
    const QString& refusal() const { return refusal_; }
    // Attempts made so far, and whether one is under way.
    int connect_attempts() const { return attempts_; }
    bool attempt_in_progress() const { return session_ && state_ != LinkState::Connected; }

    // The message's id, or nothing while not connected.
    std::optional<int> publish(const QString& topic, const QByteArray& payload, int qos, bool retain);

    // A burst of publishes from a sender whose bursts come regularly.
    // begin_burst() reads what the broker sent since the last burst; the
    // publishes until end_burst() leave the socket together, so the broker
    // is woken once a burst rather than once a message. From end_burst()
    // on, what the broker sends (its acknowledgements, mostly) waits unread
    // until the next burst or until hold_at_most has passed, rather than
    // waking the program as it comes. Only while connected.
    void begin_burst();
    void end_burst(std::chrono::milliseconds hold_at_most);

    // The program's goodbye: publishes these retained messages, then the
    // status topic's "offline", waits until the broker has acknowledged them
    // all or bound has passed, and disconnects cleanly. Nothing is sent and
    // no attempt follows; while not connected the Last Will speaks for it.
    void leave(const std::vector<std::pair<QString, QByteArray>>& retained, std::chrono::milliseconds bound);

    // Keep-alive and, when its pause is over, the next attempt. A timer calls
    // it; tests that move the clock by hand call it too.
    void service();

signals:
    void connected_signal();
    void connection_lost_signal();
    // The broker acknowledged the QoS 1 message of this id.
    void acknowledged_signal(int message_id);
    void state_changed_signal();

private:
    struct Session;

    void attempt();
    void readable();
    void read_held_replies();
    void set_corked(bool corked);
    void writable();
    void after_io(int rc);
    void end_session(const QString& refusal);
    void watch_socket();
    void set_state(LinkState state, const QString& refusal);

    static void on_connect(mosquitto*, void* self, int rc, int flags, const struct mqtt5__property* properties);
    static void on_disconnect(mosquitto*, void* self, int rc, const struct mqtt5__property* properties);
    static void on_publish(mosquitto*, void* self, int mid, int reason, const struct mqtt5__property* properties);

    BrokerConnection connection_;
    SteadyNow now_;
    std::unique_ptr<Session> session_;
    QTimer misc_timer_;
    QTimer retry_timer_;
    QTimer hold_timer_;
    std::chrono::steady_clock::time_point next_attempt_;
    std::chrono::steady_clock::time_point attempt_started_;
    LinkState state_ = LinkState::Connecting;
    QString refusal_;
    QString pending_refusal_;  // a refusal seen in a callback, acted on after it
    bool link_ended_ = false;  // likewise a lost link
    int attempts_ = 0;
    int failures_in_a_row_ = 0;
};
