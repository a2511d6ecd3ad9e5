/*
 * Runs a real mosquitto on a loopback port and collects what it delivers, for tests that need to
 * stop, freeze or restart a broker. The Broker constructor picks the port and writes the
 * configuration, and start() launches the process with it, so a restart keeps both port and stored
 * data. A Subscriber connects from mosquitto's own network thread: the connect callback
 * subscribes, and later callbacks fill the state that the getters read under the same mutex.
 */
#include "Broker.h"

#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool accepts_connections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return accepted;
}

QString mosquitto_program()
{
    // Given a list of folders, findExecutable looks there and not in PATH. If nothing is found the
    // name is empty and start() fails its first assertion.
    return QStandardPaths::findExecutable(QStringLiteral("mosquitto"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

}  // namespace

int free_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose, and getsockname reads the choice back. The socket is closed
    // before returning so that the broker can bind the port itself.
    sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    socklen_t size = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

Broker::Broker(QString folder, QString extra)
    : folder_(std::move(folder))
    , port_(free_port())
{
    QDir().mkpath(folder_ + QStringLiteral("/data"));
    // Run as whoever runs the test, so the data folder stays usable as root too.
    const passwd* user = ::getpwuid(::getuid());
    QFile config(folder_ + QStringLiteral("/mosquitto.conf"));
    config.open(QIODevice::WriteOnly);
    // With autosave_on_changes the interval counts changes, not seconds, so stored state does not
    // wait for a clean exit. A queue limit of 0 means no limit.
    config.write(QStringLiteral("user %1\n"
                                "listener %2 127.0.0.1\n"
                                "allow_anonymous true\n"
                                "persistence true\n"
                                "persistence_location %3/data/\n"
                                "autosave_on_changes true\n"
                                "autosave_interval 1\n"
                                "max_queued_messages 0\n"
                                "log_dest file %3/mosquitto.log\n"
                                "%4\n")
                     .arg(QString::fromLocal8Bit(user->pw_name))
                     .arg(port_)
                     .arg(folder_, extra)
                     .toUtf8());
}

Broker::~Broker()
{
    // SIGKILL also ends a frozen process, so teardown does not depend on the broker's state.
    if (process_.state() != QProcess::NotRunning)
        stop(SIGKILL);
}

QString Broker::log() const
{
    QFile file(folder_ + QStringLiteral("/mosquitto.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void Broker::start()
{
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(mosquitto_program(), {QStringLiteral("-c"), folder_ + QStringLiteral("/mosquitto.conf")});
    ASSERT_TRUE(process_.waitForStarted()) << process_.errorString().toStdString();
    // Also stops waiting when the process ends, so a bad configuration fails at once and the next
    // assertion points to the log.
    ASSERT_TRUE(wait_until([&] { return accepts_connections(port_) || process_.state() == QProcess::NotRunning; }));
    ASSERT_EQ(process_.state(), QProcess::Running)
        << "mosquitto ended; see " << folder_.toStdString() << "/mosquitto.log";
}

void Broker::stop(int signal)
{
    // Needs a started broker: without one the process id is 0, and kill would signal the test's
    // own process group.
    const auto pid = static_cast<pid_t>(process_.processId());
    ::kill(pid, signal);
    ::kill(pid, SIGCONT);  // a frozen broker acts on SIGTERM only once it runs
    EXPECT_TRUE(process_.waitForFinished(wait_bound_ms));
}

void Broker::freeze()
{
    ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP);
}

void Broker::wait_idle()
{
    const QString proc = QStringLiteral("/proc/%1/").arg(process_.processId());
    const auto read = [&](const char* name) {
        QFile file(proc + QLatin1String(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    ASSERT_TRUE(wait_until([&] {
        const QByteArray stat = read("stat");
        // The process name stands in parentheses and may itself contain some, so the last ") " is
        // sought: in "12 (mosquitto) S 1" the state follows it. An unreadable file gives no "S"
        // and counts as busy.
        const int state_at = stat.lastIndexOf(") ") + 2;
        return stat.mid(state_at, 1) == "S" && read("wchan").contains("epoll_wait");
    }));
}

Subscriber::Subscriber(int port, const QString& topic, const QString& client_id)
    : topic_(topic.toUtf8())
{
    mosquitto_lib_init();
    // Without an id the session is clean and the library makes up an id. With one the broker keeps
    // the session and queues messages while the client is away.
    const bool clean = client_id.isEmpty();
    handle_ = mosquitto_new(clean ? nullptr : client_id.toUtf8().constData(), clean, this);
    mosquitto_connect_callback_set(handle_, &Subscriber::on_connect);
    mosquitto_subscribe_callback_set(handle_, &Subscriber::on_subscribe);
    mosquitto_message_callback_set(handle_, &Subscriber::on_message);
    mosquitto_reconnect_delay_set(handle_, 1, 1, false);
    mosquitto_connect_async(handle_, "127.0.0.1", port, 30);
    // Started last, because from here on the callbacks may run in the network thread.
    mosquitto_loop_start(handle_);
}

Subscriber::~Subscriber()
{
    stop();
    mosquitto_destroy(handle_);
}

void Subscriber::stop()
{
    // Lets the destructor follow an explicit stop() without stopping twice. Disconnecting comes
    // first, since an unforced loop stop waits for the thread to end.
    if (!std::exchange(running_, false))
        return;
    mosquitto_disconnect(handle_);
    mosquitto_loop_stop(handle_, false);
}

bool Subscriber::subscribed() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return subscribed_;
}

std::vector<Message> Subscriber::messages() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::optional<Message> Subscriber::latest(const QString& topic) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Searches from the newest message backwards, and matches the exact topic even if the
    // subscription was a wildcard.
    for (auto message = messages_.rbegin(); message != messages_.rend(); ++message)
        if (message->topic == topic)
            return *message;
    return std::nullopt;
}

void Subscriber::on_connect(mosquitto* handle, void* self, int rc)
{
    // Subscribing here rather than once at the start renews the subscription after each reconnect.
    if (rc == 0)
        mosquitto_subscribe(handle, nullptr, static_cast<Subscriber*>(self)->topic_.constData(), 1);
}

void Subscriber::on_subscribe(mosquitto*, void* self, int, int, const int*)
{
    auto* subscriber = static_cast<Subscriber*>(self);
    const std::lock_guard<std::mutex> lock(subscriber->mutex_);
    subscriber->subscribed_ = true;
}

void Subscriber::on_message(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* subscriber = static_cast<Subscriber*>(self);
    const std::lock_guard<std::mutex> lock(subscriber->mutex_);
    // Topic and payload are copied because the library frees the message after the callback.
    subscriber->messages_.push_back({QString::fromUtf8(message->topic),
                                     QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
                                     message->retain});
}
