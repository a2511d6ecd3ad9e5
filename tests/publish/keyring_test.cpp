/*
 * Stores and reads broker passwords through a real Secret Service keyring, then has the publishing
 * service log in to a real mosquitto with one. The suite sets up a private session bus first,
 * points this process at it, and then starts a keyring daemon whose files go to a temporary home.
 * The helpers turn the callback style of the password functions into plain return values by
 * waiting for the answer. The tests share one bus and one keyring, so what one stores is still
 * there for the next.
 */
#include "Broker.h"
#include "BrokerPassword.h"
#include "PublishingService.h"
#include "WaitUntil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A desktop's keyring of the tests' own: gnome-keyring-daemon's secret
// service, its login keyring unlocked, on a session bus (dbus-daemon) that
// the process takes for its own before anything asks for it. One for the
// whole suite: the keyring library keeps its first session bus for good.
class KeyringTest : public ::testing::Test {
protected:
    // The order matters: bus, its address in the environment, daemon, then the wait for its
    // collection. If the bus does not come up, this returns early with ready still false, and
    // SetUp then fails each test with a message.
    static void SetUpTestSuite()
    {
        home = new QTemporaryDir;
        bus = new QProcess;
        keyring = new QProcess;
        // A bus that starts no service by itself: a keyring daemon started
        // on demand would use the user's real home.
        const QString config = home->filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                   "</busconfig>\n");
        file.close();
        // --print-address writes the address as a line on the output, read below. --nofork keeps
        // the bus as this process's own child, so that terminate() reaches it.
        bus->start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        // Also ends when the process is not running, so a missing dbus-daemon does not cost the
        // whole timeout.
        if (!wait_until([] { return bus->canReadLine() || bus->state() == QProcess::NotRunning; }))
            return;
        const QString address = QString::fromUtf8(bus->readLine()).trimmed();
        // Set before the daemon's environment is copied from this process's below, so that the
        // daemon joins the same bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        QDir(home->path()).mkpath(QStringLiteral("run"));
        // A runtime folder is expected to be open to its owner alone.
        QFile::setPermissions(home->filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Home, data, config and runtime folders all move into the temporary one, so the user's
        // own keyring is neither read nor changed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home->path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home->filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home->filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home->filePath(QStringLiteral("run")));
        keyring->setProcessEnvironment(environment);
        keyring->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With --unlock it makes the login keyring, unlocked by the password on its input.
        keyring->start(
            QStringLiteral("gnome-keyring-daemon"),
            {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
        keyring->write("login keyring password");
        // The end of the input marks the end of the password.
        keyring->closeWriteChannel();
        // A named connection just for this polling, dropped again once the answer is known.
        QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("keyring test"));
        // The daemon takes its name on the bus and makes the collection some time after it starts,
        // so a single question would often come too early.
        ready = wait_until([&connection] { return has_default_collection(connection); });
        QDBusConnection::disconnectFromBus(QStringLiteral("keyring test"));
    }

    static void TearDownTestSuite()
    {
        // The keyring goes before the bus it is connected to, and each is waited for before its
        // object is deleted.
        for (QProcess* process : {keyring, bus}) {
            process->terminate();
            process->waitForFinished();
            delete process;
        }
        delete home;
    }

    void SetUp() override { ASSERT_TRUE(ready) << "no keyring: is gnome-keyring installed?"; }

    // ReadAlias answers with the path "/" when no collection has the alias. The reply is not valid
    // as long as no service has the name on the bus. Both count as "not yet".
    static bool has_default_collection(QDBusConnection& connection)
    {
        const QDBusReply<QDBusObjectPath> alias =
            connection.call(QDBusMessage::createMethodCall(
                                QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                                QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"))
                            << QStringLiteral("default"));
        return alias.isValid() && alias.value().path() != QStringLiteral("/");
    }

    // Returns an empty string on success, the reason on failure and "no answer" if the callback
    // did not come in time, so a test can compare with QString() and see the reason when it fails.
    static std::optional<QString> stored(const QString& key, const QString& password)
    {
        std::optional<QString> error;
        store_keyring_password(key, password, [&error](const QString& reason) { error = reason; });
        return wait_until([&error] { return error.has_value(); }) ? error : QStringLiteral("no answer");
    }

    // What the keyring answered. Without a password, error says why there is none.
    struct Read {
        std::optional<QString> password;
        QString error;
    };

    // Two levels of absence: an empty result means that no answer came, while a Read without a
    // password means that the keyring answered and had none to give.
    static std::optional<Read> read(const QString& key)
    {
        std::optional<Read> result;
        read_keyring_password(key, [&result](std::optional<QString> password, const QString& error) {
            result = Read{std::move(password), error};
        });
        return wait_until([&result] { return result.has_value(); }) ? result : std::nullopt;
    }

    // Static because the suite shares them, and pointers so that they are made in SetUpTestSuite
    // and destroyed in TearDownTestSuite, not at the program's start and end.
    static inline QTemporaryDir* home = nullptr;
    static inline QProcess* bus = nullptr;
    static inline QProcess* keyring = nullptr;
    static inline bool ready = false;
};

TEST_F(KeyringTest, a_password_kept_in_the_keyring_is_read_back_and_an_unknown_account_has_none)
{
    const QString key = keyring_key(QStringLiteral("lab"), QStringLiteral("broker.lab"), 8883);
    // A space, a quote, a semicolon, an equals sign and a letter beyond ASCII: the password must
    // come back unchanged, with none of them read as syntax.
    const QString password = QStringLiteral("p@ss w\u00f6rd \"; =");
    EXPECT_EQ(stored(key, password), QString());
    const std::optional<Read> back = read(key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->password, password);

    // A second store replaces the first.
    EXPECT_EQ(stored(key, QStringLiteral("renewed")), QString());
    EXPECT_EQ(read(key)->password, QStringLiteral("renewed"));

    // Differs from the stored key in the port alone, 1883 for 8883, so the port must be part of
    // what identifies an account.
    const std::optional<Read> unknown = read(keyring_key(QStringLiteral("lab"), QStringLiteral("broker.lab"), 1883));
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->password);
    EXPECT_FALSE(unknown->error.isEmpty());
}

// The settings carry a user name but no password, and the broker turns away anonymous clients, so
// reaching "connected" shows that the password came from the keyring.
TEST_F(KeyringTest, the_publisher_logs_in_with_the_password_from_the_keyring)
{
    QTemporaryDir folder;
    const QString passwords = folder.filePath(QStringLiteral("passwords"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mosquitto_passwd"),
                                {QStringLiteral("-b"), QStringLiteral("-c"), passwords, QStringLiteral("lab"),
                                 QStringLiteral("from the keyring")}),
              0);
    Broker broker(folder.filePath(QStringLiteral("broker")),
                  QStringLiteral("password_file %1\nallow_anonymous false").arg(passwords));
    broker.start();
    PublishSettings settings;
    settings.enabled = true;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = broker.port();
    settings.username = QStringLiteral("lab");
    settings.client_id = QStringLiteral("bench-7");
    // Stored before the service is made, under a key built from the same user, host and port the
    // service is given.
    ASSERT_EQ(stored(keyring_key(settings.username, settings.host, settings.port), QStringLiteral("from the keyring")),
              QString());

    std::ostringstream errors;
    PublishingService service(
        settings, folder.filePath(QStringLiteral("outbox")), [] { return std::chrono::steady_clock::now(); }, errors);
    // The password arrives through a callback, so the service may have no publisher at first.
    ASSERT_TRUE(wait_until([&] { return service.publisher() != nullptr; }));
    EXPECT_TRUE(wait_until([&] { return service.state_line() == QStringLiteral("connected"); }))
        << service.state_line().toStdString();
    EXPECT_EQ(errors.str(), "");
}

}  // namespace
