/*
 * Moves the broker settings between the INI group "mqtt" and a PublishSettings. Reading starts
 * from the struct's defaults and lets a key overwrite its field only when it is present and passes
 * its check, so a bad line costs one message and not the rest of the group. The order of reads
 * matters: client_id gets its default before its key is read, and tls is settled before port.
 * Writing uses the same keys, so a key added on one side has to be added on the other.
 */
#include "PublishSettings.h"

#include "RecordingInterval.h"

#include <QSettings>
#include <mosquitto.h>

namespace {

// A prefix with wildcards or empty levels would make topics no one can publish to.
bool is_topic_prefix(const QString& text)
{
    // The three slash tests catch empty levels, as in "home//lab"; mosquitto's check returns 0
    // only for a topic without + or #, so it turns down "home/+".
    return !text.isEmpty() && !text.startsWith(QLatin1Char('/')) && !text.endsWith(QLatin1Char('/'))
        && !text.contains(QLatin1String("//")) && mosquitto_pub_topic_check(text.toUtf8().constData()) == 0;
}

// Reads keys of the group that its caller has already begun on settings. The caller passes in a
// field holding its default, and a missing or unacceptable value leaves that field untouched. Both
// references must outlive the reader.
class GroupReader {
public:
    GroupReader(QSettings& settings, std::ostream& errors)
        : settings_(settings)
        , errors_(errors)
    {
    }

    void flag(const char* key, bool& value)
    {
        const QString text = raw(key);
        if (text.isNull())
            return;
        // The comparison is exact: "True" or "yes" is complained of and the default kept.
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            value = true;
        else if (text == QLatin1String("false") || text == QLatin1String("0"))
            value = false;
        else
            complain(key, text, "true or false");
    }

    void port(int& value)
    {
        const QString text = raw("port");
        if (text.isNull())
            return;
        bool whole = false;
        const int number = text.toInt(&whole);
        // toInt clears whole for text such as "80a" or a number too large for an int; 0 and 70000
        // parse but fail the range.
        if (whole && number >= 1 && number <= 65535)
            value = number;
        else
            complain("port", text, "a port number from 1 to 65535");
    }

    void text(const char* key, QString& value)
    {
        const QString text = raw(key);
        if (!text.isNull())
            value = text;
    }

    // A text the key's check accepts; anything else is complained of and the default kept.
    template <typename Accepts> void checked(const char* key, QString& value, Accepts accepts, const char* wanted)
    {
        const QString text = raw(key);
        if (text.isNull())
            return;
        if (accepts(text))
            value = text;
        else
            complain(key, text, wanted);
    }

    bool has(const char* key) const { return settings_.contains(QLatin1String(key)); }

    void complain(const char* key, const QString& text, const char* wanted)
    {
        errors_ << "caldrix: settings: mqtt/" << key << " = \"" << text.toStdString() << "\" ignored: expected "
                << wanted << '\n';
    }

private:
    // A null string stands for a missing key; callers test for it with isNull and keep the default
    // without a complaint.
    QString raw(const char* key) const
    {
        const QVariant value = settings_.value(QLatin1String(key));
        if (!value.isValid())
            return QString();
        // A value with a comma reads back as a list: take it as typed.
        if (value.type() == QVariant::StringList)
            return value.toStringList().join(QStringLiteral(", "));
        return value.toString();
    }

    QSettings& settings_;
    std::ostream& errors_;
};

}  // namespace

PublishSettings read_publish_settings(const QString& config_path, const QString& host_name, std::ostream& errors)
{
    QSettings file(config_path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("mqtt"));
    GroupReader group(file, errors);
    PublishSettings settings;
    settings.client_id = QStringLiteral("caldrix-") + host_name;
    group.flag("enabled", settings.enabled);
    group.text("host", settings.host);
    group.flag("tls", settings.tls);
    // Must come after tls is read and before port is. With tls on, no port key gives 8883,
    // port=1884 gives 1884, and port=0 is complained of and leaves 8883.
    if (settings.tls)
        settings.port = 8883;
    group.port(settings.port);
    group.text("ca_file", settings.ca_file);
    group.text("cert_file", settings.cert_file);
    group.text("key_file", settings.key_file);
    group.text("username", settings.username);
    group.text("password_file", settings.password_file);
    group.checked(
        "client_id", settings.client_id, [](const QString& text) { return !text.isEmpty(); }, "a name");
    group.checked("topic_prefix", settings.topic_prefix, is_topic_prefix, "topic levels without +, # or empty levels");
    // The field keeps the text, not a number. The check is the same function that publisher_setup
    // converts the text with later, so an accepted text converts there too.
    group.checked(
        "interval", settings.interval, [](const QString& text) { return recording_interval_us(text).has_value(); },
        "one of 100ms, 1s, 10s, 1m, 10m, 1h");
    group.flag("home_assistant", settings.home_assistant);
    // Only the key's presence is looked at, so the password itself is not written to errors.
    if (group.has("password"))
        errors << "caldrix: settings: mqtt/password ignored: a password is read from the keyring or from "
                  "mqtt/password_file, never from this file\n";
    return settings;
}

void write_publish_settings(const QString& config_path, const PublishSettings& settings)
{
    QSettings file(config_path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("mqtt"));
    file.setValue(QStringLiteral("enabled"), settings.enabled);
    file.setValue(QStringLiteral("host"), settings.host);
    // Written even when it is the default, so the next read finds a port given and tls no longer
    // chooses it.
    file.setValue(QStringLiteral("port"), settings.port);
    file.setValue(QStringLiteral("tls"), settings.tls);
    file.setValue(QStringLiteral("ca_file"), settings.ca_file);
    file.setValue(QStringLiteral("cert_file"), settings.cert_file);
    file.setValue(QStringLiteral("key_file"), settings.key_file);
    file.setValue(QStringLiteral("username"), settings.username);
    file.setValue(QStringLiteral("password_file"), settings.password_file);
    file.setValue(QStringLiteral("client_id"), settings.client_id);
    file.setValue(QStringLiteral("topic_prefix"), settings.topic_prefix);
    file.setValue(QStringLiteral("interval"), settings.interval);
    file.setValue(QStringLiteral("home_assistant"), settings.home_assistant);
    // Takes out a password someone typed into the file, which also ends the message about it on
    // later reads.
    file.remove(QStringLiteral("password"));
    file.endGroup();
    file.sync();
}
