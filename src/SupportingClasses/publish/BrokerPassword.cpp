/*
 * Fetches and stores the broker password, from a file at once or from the keyring through
 * QtKeychain jobs. The file reader returns either a password or a refusal text. The keyring
 * functions return before the answer is known and hand it to the caller's callback, so whatever
 * that callback captures must live until then.
 */
#include "BrokerPassword.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <qt5keychain/keychain.h>
#include <sys/stat.h>

namespace {

const QString keyring_service = QStringLiteral("Caldrix MQTT");

}  // namespace

PasswordFromFile read_password_file(const QString& path)
{
    // The mode is checked before the file is opened, so a file refused for its mode is not read at
    // all.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {std::nullopt, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    if (status.st_mode & (S_IRGRP | S_IROTH))
        return {std::nullopt,
                QStringLiteral("%1 can be read by others than its owner (mode %2): not used; make it readable "
                               "only by you (chmod 600)")
                    .arg(path)
                    .arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'))};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("%1: %2").arg(path, file.errorString())};
    QByteArray line = file.readLine();
    // Strips line ends only, CRLF included; spaces at the end remain part of the password. An
    // empty file yields an empty password, not a refusal.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return {QString::fromUtf8(line), QString()};
}

// The port is part of the key, so two brokers on one host keep separate entries: logger, broker
// and 1883 give "logger@broker:1883".
QString keyring_key(const QString& username, const QString& host, int port)
{
    return QStringLiteral("%1@%2:%3").arg(username, host).arg(port);
}

void read_keyring_password(const QString& key, std::function<void(std::optional<QString>, QString)> done)
{
    auto* job = new QKeychain::ReadPasswordJob(keyring_service);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        if (read->error() == QKeychain::NoError)
            done(read->textData(), QString());
        else
            done(std::nullopt, read->errorString());
    });
    job->start();  // deletes itself once finished
}

void store_keyring_password(const QString& key, const QString& password, std::function<void(QString)> done)
{
    auto* job = new QKeychain::WritePasswordJob(keyring_service);
    job->setKey(key);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
        done(finished->error() == QKeychain::NoError ? QString() : finished->errorString());
    });
    job->start();
}
