/*
 * Chooses the key a sensor's settings are stored under and turns it into a settings group name. An
 * empty serial number counts as none.
 */
#include "SensorKey.h"

#include <QUrl>

SensorKey sensor_key(const QString& port_name, const std::optional<QString>& serial_number)
{
    if (serial_number && !serial_number->isEmpty())
        return {*serial_number, false};
    return {port_name, true};
}

QString sensor_settings_group(const SensorKey& key)
{
    // Percent-encoding yields plain ASCII, so the Latin-1 conversion loses nothing: A/1 becomes
    // sensors/A%2F1, one group and not two nested ones.
    return QStringLiteral("sensors/") + QString::fromLatin1(QUrl::toPercentEncoding(key.text));
}
