/*
 * Reads and writes one group of an INI file per sensor. For a read, the store makes a GroupReader
 * that fetches each value as text, parses it and warns about what it refuses; the store then
 * checks the rules that need more than the type, such as the order of the limits. For a write,
 * each value is stored as text or its key is removed, and the file is synced so the result can be
 * reported.
 */
#include "SensorSettings.h"

#include <QLocale>
#include <QStandardPaths>
#include <cmath>

namespace {

// These names are part of the file format: renaming one would leave the values users have already
// saved unread.
const auto name_key = QStringLiteral("name");
const auto offset_key = QStringLiteral("offset_c");
const auto low_key = QStringLiteral("alarm_low_c");
const auto high_key = QStringLiteral("alarm_high_c");
const auto delay_key = QStringLiteral("alarm_delay_s");

// A value from the file as it may be quoted on one line: control characters
// shown as '?', long values cut.
std::string quoted(const QVariant& value)
{
    // A list or typed value has no single text to show, so a fixed phrase stands in for it. A text
    // of 50 characters is cut to its first 40 plus "...".
    QString text = value.userType() == QMetaType::QString ? value.toString() : QStringLiteral("(not plain text)");
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return (QLatin1Char('"') + text + QLatin1Char('"')).toStdString();
}

class GroupReader {
public:
    GroupReader(const QSettings& settings, const QString& group, std::ostream& warnings)
        : settings_(settings)
        , group_(group)
        , warnings_(warnings)
    {
    }

    void warn(const QString& key, const QVariant& value, const char* why) const
    {
        warnings_ << "caldrix: ignoring " << (group_ + QLatin1Char('/') + key).toStdString() << " = " << quoted(value)
                  << " in " << settings_.fileName().toStdString() << ": " << why << '\n';
    }

    QVariant raw(const QString& key) const { return settings_.value(group_ + QLatin1Char('/') + key); }

    std::optional<QString> text(const QString& key) const
    {
        // Tells a missing key from a malformed one, so a setting that was never made reads as not
        // set without a warning.
        if (!settings_.contains(group_ + QLatin1Char('/') + key))
            return std::nullopt;
        const QVariant value = raw(key);
        // QSettings reads an INI value with unquoted commas as a string list, so a hand-typed name
        // = Lab, north is refused here.
        if (value.userType() != QMetaType::QString) {
            warn(key, value, "not plain text");
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<double> number(const QString& key) const
    {
        const std::optional<QString> value = text(key);
        if (!value)
            return std::nullopt;
        bool ok = false;
        const double number = value->trimmed().toDouble(&ok);
        // The conversion accepts words such as nan and inf, so finiteness needs its own test; a
        // NaN would make every later limit comparison false.
        if (!ok || !std::isfinite(number)) {
            warn(key, *value, "not a finite number");
            return std::nullopt;
        }
        return number;
    }

private:
    const QSettings& settings_;
    const QString group_;
    std::ostream& warnings_;
};

void put(QSettings& settings, const QString& key, const std::optional<QString>& value)
{
    if (value)
        settings.setValue(key, *value);
    else
        settings.remove(key);
}

// Numbers are stored as strings because text() accepts nothing else, and a double set in memory
// would still have its own type when read back. The shortest form keeps the exact value: 0.1 is
// written as 0.1 and parses to the same double.
void put(QSettings& settings, const QString& key, const std::optional<double>& value)
{
    put(settings, key,
        value ? std::optional<QString>(QString::number(*value, 'g', QLocale::FloatingPointShortest)) : std::nullopt);
}

}  // namespace

// Compares exactly, and two values that are not set are equal. A field added to SensorSettings
// must be added here too, or a change to it would go unnoticed.
bool operator==(const SensorSettings& a, const SensorSettings& b)
{
    return a.name == b.name && a.offset_c == b.offset_c && a.alarm_low_c == b.alarm_low_c
        && a.alarm_high_c == b.alarm_high_c && a.alarm_delay_s == b.alarm_delay_s;
}

QString sensor_settings_path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/caldrix/caldrix.conf");
}

std::unique_ptr<QSettings> open_sensor_settings(const QString& path)
{
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // Set before anything is read or written. Without a codec, QSettings writes letters outside
    // ASCII as escape sequences.
    settings->setIniCodec("UTF-8");
    return settings;
}

// Both references are kept, so the settings and the stream must outlive the store. A read error is
// only reported; the store can still be used.
SensorSettingsStore::SensorSettingsStore(QSettings& settings, std::ostream& warnings)
    : settings_(settings)
    , warnings_(warnings)
{
    if (settings_.status() != QSettings::NoError)
        warnings_ << "caldrix: cannot read " << settings_.fileName().toStdString()
                  << ", so no sensor has a name, a calibration or alarms\n";
}

SensorSettings SensorSettingsStore::read(const SensorKey& key) const
{
    const GroupReader reader(settings_, sensor_settings_group(key), warnings_);
    SensorSettings values;
    values.name = reader.text(name_key);
    // A name of nothing but spaces counts as not set, without a warning. Other names keep their
    // surrounding spaces.
    if (values.name && values.name->trimmed().isEmpty())
        values.name.reset();
    values.offset_c = reader.number(offset_key);
    values.alarm_low_c = reader.number(low_key);
    values.alarm_high_c = reader.number(high_key);
    values.alarm_delay_s = reader.number(delay_key);
    if (values.alarm_delay_s && *values.alarm_delay_s < 0) {
        reader.warn(delay_key, reader.raw(delay_key), "a delay cannot be negative");
        values.alarm_delay_s.reset();
    }
    // Checked only when both limits parsed, so a single limit stands on its own. Equal limits fail
    // too: low 20 and high 20 give one warning, under the low key, and both are dropped.
    if (values.alarm_low_c && values.alarm_high_c && *values.alarm_low_c >= *values.alarm_high_c) {
        reader.warn(low_key, reader.raw(low_key), "the low limit is not below the high limit, so neither is used");
        values.alarm_low_c.reset();
        values.alarm_high_c.reset();
    }
    return values;
}

bool SensorSettingsStore::write(const SensorKey& key, const SensorSettings& values)
{
    const QString group = sensor_settings_group(key) + QLatin1Char('/');
    put(settings_, group + name_key, values.name);
    put(settings_, group + offset_key, values.offset_c);
    put(settings_, group + low_key, values.alarm_low_c);
    put(settings_, group + high_key, values.alarm_high_c);
    put(settings_, group + delay_key, values.alarm_delay_s);
    // QSettings otherwise writes the file at some later time, so without this call the status
    // below would not yet tell whether the write succeeded.
    settings_.sync();
    return settings_.status() == QSettings::NoError;
}
