#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

struct mosquitto;

// A real mosquitto on 127.0.0.1 with its own config and data folder, kept
// across restarts so its persistence is what the tests see. Stopped by its
// PID with the signal the test picks.
class Broker {
public:
    // extra: more config lines (another listener, a password file).
    explicit Broker(QString folder, QString extra = {});
    ~Broker();

    void start();  // returns once it accepts connections; fails the test otherwise
    void stop(int signal);
    // Returns once it waits for work with nothing unread: it has acted on
    // everything it acknowledged and saved what it queued for absent
    // subscribers. It acknowledges a message before its autosave, so a kill
    // in between would lose what it acknowledged. Sending a message straight
    // to a connected subscriber makes no save at all.
    void wait_idle();
    // Stops it reading anything more (SIGSTOP); stop() ends it from there.
    void freeze();
    int port() const { return port_; }
    // What it has logged so far (notices and up): who connected, who left and how.
    QString log() const;

private:
    QString folder_;
    int port_;
    QProcess process_;
};

// A port nobody listens on now.
int free_port();

struct Message {
    QString topic;
    QByteArray payload;
    bool retained = false;
};

// A subscriber on its own libmosquitto thread that keeps every message it
// gets. With a client id and no clean session, the broker keeps its
// subscription and its QoS 1 messages while it is away.
class Subscriber {
public:
    Subscriber(int port, const QString& topic, const QString& client_id = {});
    ~Subscriber();

    // Leaves; what it got stays readable.
    void stop();

    bool subscribed() const;
    std::vector<Message> messages() const;
    // The latest message on topic.
    std::optional<Message> latest(const QString& topic) const;

private:
    static void on_connect(mosquitto*, void* self, int rc);
    static void on_subscribe(mosquitto*, void* self, int, int, const int*);
    static void on_message(mosquitto*, void* self, const struct mosquitto_message* message);

    QByteArray topic_;
    mosquitto* handle_;
    bool running_ = true;
    mutable std::mutex mutex_;
    bool subscribed_ = false;
    std::vector<Message> messages_;
};
