/*
 * Follows the broker settings from the [mqtt] group of an ini file to the setup handed to a
 * publisher. The fixture writes a small file, reads it back and counts the complaints, so a test
 * can give just the lines it is about. Further tests write settings over an existing file, turn
 * settings into a PublisherSetup, and read a password from a separate file whose permissions
 * decide whether it is used.
 */
#include "BrokerPassword.h"
#include "PublishSettings.h"
#include "Publisher.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

class SettingsFile : public ::testing::Test {
protected:
    // Opening with WriteOnly truncates, so the file holds nothing from an earlier call. The group
    // goes last to put its lines under [mqtt], and errors is emptied so that error_lines() counts
    // this read alone.
    PublishSettings read(const QByteArray& group)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("[window]\nunit=F\n\n[mqtt]\n" + group);
        file.close();
        errors.str({});
        return read_publish_settings(path, QStringLiteral("lab-pc"), errors);
    }
    // Counts newlines, so a complaint counts once only if it is one line ending in a newline.
    int error_lines() const
    {
        const std::string text = errors.str();
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    // Must stay above path, whose initialiser uses it: members are initialised in the order they
    // are declared.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("caldrix.conf"));
    std::ostringstream errors;
};

TEST_F(SettingsFile, defaults_without_a_file)
{
    // No such file was made. That is a normal first start, so the defaults come back with no
    // complaint.
    const PublishSettings settings =
        read_publish_settings(path + QStringLiteral(".none"), QStringLiteral("lab-pc"), errors);
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.port, 1883);
    EXPECT_FALSE(settings.tls);
    EXPECT_EQ(settings.client_id, QStringLiteral("caldrix-lab-pc"));
    EXPECT_EQ(settings.topic_prefix, QStringLiteral("caldrix"));
    EXPECT_EQ(settings.interval, QStringLiteral("1s"));
    EXPECT_FALSE(settings.home_assistant);
    EXPECT_TRUE(errors.str().empty());
}

TEST_F(SettingsFile, values_read_and_malformed_ones_ignored_with_one_line_each)
{
    // One [mqtt] group, a check on the settings read from it, and the number of complaint lines
    // expected.
    struct Case {
        QByteArray group;
        std::function<bool(const PublishSettings&)> holds;
        int errors;
    };
    // The default port follows tls, 1883 without and 8883 with it, and a port given in the file
    // wins over both. A malformed value falls back to the default and costs one line; an empty
    // client_id counts as malformed, and so does a prefix with a wildcard or a trailing slash. A
    // password in this file is complained about as well.
    const Case cases[] = {
        {"enabled=true\nhost=broker.lab\nhome_assistant=true\n",
         [](const PublishSettings& s) {
             return s.enabled && s.host == QLatin1String("broker.lab") && s.home_assistant;
         },
         0},
        {"tls=true\n", [](const PublishSettings& s) { return s.tls && s.port == 8883; }, 0},
        {"tls=true\nport=1884\n", [](const PublishSettings& s) { return s.port == 1884; }, 0},
        {"port=99999\n", [](const PublishSettings& s) { return s.port == 1883; }, 1},
        {"port=ten\n", [](const PublishSettings& s) { return s.port == 1883; }, 1},
        {"enabled=yes\n", [](const PublishSettings& s) { return !s.enabled; }, 1},
        {"interval=100ms\n", [](const PublishSettings& s) { return s.interval == QLatin1String("100ms"); }, 0},
        {"interval=2s\n", [](const PublishSettings& s) { return s.interval == QLatin1String("1s"); }, 1},
        {"topic_prefix=lab/caldrix\n",
         [](const PublishSettings& s) { return s.topic_prefix == QLatin1String("lab/caldrix"); }, 0},
        {"topic_prefix=lab/+/x\n", [](const PublishSettings& s) { return s.topic_prefix == QLatin1String("caldrix"); },
         1},
        {"topic_prefix=lab/\n", [](const PublishSettings& s) { return s.topic_prefix == QLatin1String("caldrix"); }, 1},
        {"client_id=rig-3\nusername=lab\n",
         [](const PublishSettings& s) {
             return s.client_id == QLatin1String("rig-3") && s.username == QLatin1String("lab");
         },
         0},
        {"client_id=\n", [](const PublishSettings& s) { return s.client_id == QLatin1String("caldrix-lab-pc"); }, 1},
        {"password=secret\n", [](const PublishSettings&) { return true; }, 1},
        {"ca_file=/etc/ca.crt\ncert_file=/a.crt\nkey_file=/a.key\npassword_file=/p\n",
         [](const PublishSettings& s) {
             return s.ca_file == QLatin1String("/etc/ca.crt") && s.cert_file == QLatin1String("/a.crt")
                 && s.key_file == QLatin1String("/a.key") && s.password_file == QLatin1String("/p");
         },
         0},
    };
    for (const Case& test : cases) {
        const PublishSettings settings = read(test.group);
        EXPECT_TRUE(test.holds(settings)) << test.group.toStdString();
        EXPECT_EQ(error_lines(), test.errors) << test.group.toStdString() << errors.str();
    }
}

TEST_F(SettingsFile, written_settings_read_back_and_other_groups_stay)
{
    // Called for the file it leaves behind: a [window] group and a password in clear, both there
    // before the write.
    read("password=left-in-clear\n");
    PublishSettings settings;
    settings.enabled = true;
    settings.host = QStringLiteral("broker.lab");
    settings.port = 8884;
    settings.tls = true;
    // The comma matters: QSettings, for one, reads an unquoted comma in an ini value as a list
    // separator.
    settings.client_id = QStringLiteral("rig, 3");
    settings.interval = QStringLiteral("10m");
    write_publish_settings(path, settings);
    const PublishSettings back = read_publish_settings(path, QStringLiteral("lab-pc"), errors);
    EXPECT_TRUE(back.enabled && back.tls);
    EXPECT_EQ(back.port, 8884);
    EXPECT_EQ(back.client_id, QStringLiteral("rig, 3"));
    EXPECT_EQ(back.interval, QStringLiteral("10m"));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // The raw text is searched because the settings read back would show neither the other group
    // nor a leftover password line.
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("unit=F"));
    EXPECT_FALSE(text.contains("left-in-clear"));
}

TEST_F(SettingsFile, make_the_publishers_setup)
{
    const PublishSettings settings =
        read("host=broker.lab\ntls=true\nusername=lab\ninterval=10m\ntopic_prefix=lab/c\n");
    // The password comes in as its own argument, since the settings name only a file for it.
    const PublisherSetup setup = publisher_setup(settings, QStringLiteral("pw"), QStringLiteral("/outbox"));
    EXPECT_EQ(setup.broker.host, QStringLiteral("broker.lab"));
    EXPECT_EQ(setup.broker.port, 8883);
    EXPECT_TRUE(setup.broker.tls);
    EXPECT_EQ(setup.broker.username, QStringLiteral("lab"));
    EXPECT_EQ(setup.broker.password, QStringLiteral("pw"));
    EXPECT_EQ(setup.broker.client_id, QStringLiteral("caldrix-lab-pc"));
    // 10 minutes × 60 s × 1,000,000 µs.
    EXPECT_EQ(setup.interval_us, 600'000'000);
    EXPECT_EQ(setup.topic_prefix, QStringLiteral("lab/c"));
    EXPECT_EQ(setup.outbox_folder, QStringLiteral("/outbox"));
}

TEST(PasswordFile, only_a_file_its_owner_alone_can_read_is_used)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mqtt-password"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("s3cret\n");
    file.close();

    ::chmod(QFile::encodeName(path).constData(), 0600);
    // The mode was set explicitly, since the one a new file gets depends on the umask. The newline
    // that ends the file is not part of the password.
    const PasswordFromFile owner_only = read_password_file(path);
    EXPECT_EQ(owner_only.password, QStringLiteral("s3cret"));

    // Readable by group and others, by group alone, and by others alone: one such bit is enough
    // for a refusal.
    for (const mode_t mode : {0644, 0640, 0604}) {
        ::chmod(QFile::encodeName(path).constData(), mode);
        const PasswordFromFile refused = read_password_file(path);
        EXPECT_FALSE(refused.password) << mode;
        EXPECT_TRUE(refused.refusal.contains(QStringLiteral("can be read by others")));
        // The message has to show the mode in octal, as chmod takes it, for example 644.
        EXPECT_TRUE(refused.refusal.contains(QString::number(mode, 8))) << refused.refusal.toStdString();
    }
    // A file that is not there also gives a reason, so a caller can report both cases the same
    // way.
    const PasswordFromFile missing = read_password_file(path + QStringLiteral(".none"));
    EXPECT_FALSE(missing.password);
    EXPECT_FALSE(missing.refusal.isEmpty());
}

}  // namespace
