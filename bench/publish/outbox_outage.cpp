// A broker outage at five sensors x "100ms": the readings of the outage
// (an hour: 36,000 per sensor) go to the outboxes while no broker listens,
// then a real mosquitto starts on the port and the outboxes drain.
// Prints the outbox bytes per reading, the wait for the link (the client's
// reconnect pause) and the drain time once connected.
// Usage: outbox_outage [seconds of outage, 3600] [sensors, 5]
#include "Publisher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int free_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    socklen_t size = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::int64_t outbox_bytes(const QString& folder)
{
    std::int64_t bytes = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        bytes += file.size();
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 3600;
    const int sensors = argc > 2 ? std::atoi(argv[2]) : 5;
    const int per_sensor = seconds * 10;

    QTemporaryDir folder;
    const int port = free_port();
    PublisherSetup setup;
    setup.broker.host = QStringLiteral("127.0.0.1");
    setup.broker.port = port;
    setup.broker.client_id = QStringLiteral("outage-bench");
    setup.outbox_folder = folder.filePath(QStringLiteral("outbox"));
    setup.interval_us = 100'000;
    Publisher publisher(setup, [] { return std::chrono::steady_clock::now(); });

    // The outage ends now: the outbox drops readings older than its limit of days.
    const std::int64_t start_us = QDateTime::currentMSecsSinceEpoch() * 1000 - std::int64_t{seconds} * 1'000'000;
    for (int i = 0; i < per_sensor; ++i)
        for (int s = 0; s < sensors; ++s) {
            const std::int64_t at_us = start_us + i * std::int64_t{100'001};  // just after each due time
            publisher.reading(QStringLiteral("S%1").arg(s), QStringLiteral("Bench %1").arg(s),
                              {20.0 + (i % 50) * 0.0625, at_us, at_us, Alarm::None});
        }
    const std::size_t readings = publisher.waiting();
    std::printf("readings waiting: %zu\noutbox bytes per reading: %.2f\n", readings,
                static_cast<double>(outbox_bytes(setup.outbox_folder)) / static_cast<double>(readings));

    QFile config(folder.filePath(QStringLiteral("mosquitto.conf")));
    config.open(QIODevice::WriteOnly);
    config.write(
        QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\nmax_queued_messages 0\n").arg(port).toUtf8());
    config.close();
    QProcess broker;
    broker.start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), config.fileName()});
    QElapsedTimer since_start;
    since_start.start();
    qint64 connected_ms = -1;
    QObject::connect(&publisher.client(), &MqttClient::connected_signal, [&] { connected_ms = since_start.elapsed(); });
    QObject::connect(&publisher, &Publisher::state_changed_signal, [&] {
        if (publisher.waiting() == 0)
            app.quit();
    });
    app.exec();
    const qint64 drained_ms = since_start.elapsed();
    std::printf("link after broker start: %.2f s\ndrain once connected: %.2f s (%.0f readings/s)\n",
                connected_ms / 1000.0, (drained_ms - connected_ms) / 1000.0,
                readings * 1000.0 / static_cast<double>(drained_ms - connected_ms));
    broker.terminate();
    broker.waitForFinished();
    return 0;
}
