/*
 * Builds the MQTT topic names and the payloads sent on them. Topics put serials and client ids
 * through topic_level(), and JSON payloads are assembled as a QJsonObject and written by
 * compact(). discovery_payload() ties the two together: it names the topics and status texts made
 * by the other functions here, so changing one of those changes what Home Assistant is told to
 * listen for. Configs already retained on a broker would still name the old ones.
 */
#include "Payloads.h"

#include "LocalOffsets.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// No alarm becomes null rather than a missing key, so a subscriber finds the same keys in every
// reading.
QJsonValue alarm_value(Alarm alarm)
{
    switch (alarm) {
    case Alarm::Low:
        return QStringLiteral("low");
    case Alarm::High:
        return QStringLiteral("high");
    case Alarm::None:
        break;
    }
    return QJsonValue::Null;
}

// A sensor without a name has null, not an empty text.
QJsonValue name_value(const QString& name)
{
    return name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(name);
}

// QJsonObject keeps its keys sorted, so the order in which the callers list their fields is not
// the order sent.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The prefix goes in as it stands, so its own slashes make levels, while the serial is held to
// one: "home/lab", "A/B" and "reading" give "home/lab/A_2FB/reading".
QString sensor_topic(const QString& prefix, const QString& serial, const char* leaf)
{
    return prefix + QLatin1Char('/') + topic_level(serial) + QLatin1Char('/') + QLatin1String(leaf);
}

}  // namespace

QString topic_level(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString level;
    for (const char byte : text.toUtf8()) {
        // char may be signed, and a negative value would index outside hex. As unsigned, the two
        // UTF-8 bytes of "é" give "_C3_A9".
        const auto c = static_cast<unsigned char>(byte);
        // "_" is not among the kept characters, or "a/" and "a_2F" would both give "a_2F"; as it
        // is, the second becomes "a_5F2F". Plain ranges are used, so the locale has no say.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') {
            level.append(QLatin1Char(static_cast<char>(c)));
        } else {
            level.append(QLatin1Char('_'));
            level.append(QLatin1Char(hex[c >> 4]));
            level.append(QLatin1Char(hex[c & 0xF]));
        }
    }
    return level;
}

QString reading_topic(const QString& prefix, const QString& serial)
{
    return sensor_topic(prefix, serial, "reading");
}

QString sensor_status_topic(const QString& prefix, const QString& serial)
{
    return sensor_topic(prefix, serial, "status");
}

QString event_topic(const QString& prefix, const QString& serial)
{
    return sensor_topic(prefix, serial, "event");
}

QString client_status_topic(const QString& prefix, const QString& client_id)
{
    // One level deeper than a sensor's topics, so even a sensor with the serial "client" does not
    // collide with it.
    return prefix + QStringLiteral("/client/") + topic_level(client_id) + QStringLiteral("/status");
}

QString discovery_topic(const QString& prefix, const QString& serial)
{
    // Here the prefix is escaped too, as it is only part of one level: "home/lab" and "A1" give
    // "homeassistant/sensor/home_2Flab_A1/config". The middle part is the unique_id in
    // discovery_payload(), and the two should stay alike.
    return QStringLiteral("homeassistant/sensor/") + topic_level(prefix) + QLatin1Char('_') + topic_level(serial)
        + QStringLiteral("/config");
}

QString iso_time_with_offset(std::int64_t t_ms, LocalOffsets& offsets)
{
    // Rounds down, where plain division rounds towards zero: -1500 ms gives -1 - 1 = -2, while
    // -1000 ms has no remainder and stays -1.
    const std::int64_t seconds = t_ms / 1000 - (t_ms % 1000 < 0 ? 1 : 0);
    return QDateTime::fromMSecsSinceEpoch(t_ms, Qt::OffsetFromUTC, offsets.at(seconds)).toString(Qt::ISODateWithMs);
}

QString iso_time_with_offset(std::int64_t t_ms)
{
    // Made for this one call and then discarded, which suits event_payload(); reading_payload()
    // passes in offsets that its caller keeps.
    LocalOffsets offsets;
    return iso_time_with_offset(t_ms, offsets);
}

QByteArray reading_payload(const PublishedReading& reading, LocalOffsets& offsets)
{
    // The cast on seq is needed because QJsonValue has no constructor for unsigned 64-bit numbers.
    // A celsius that is not finite is written as null, since JSON has no such number.
    return compact({{QStringLiteral("v"), 1},
                    {QStringLiteral("serial"), reading.serial},
                    {QStringLiteral("name"), name_value(reading.name)},
                    {QStringLiteral("seq"), static_cast<qint64>(reading.seq)},
                    {QStringLiteral("time"), iso_time_with_offset(reading.t_ms, offsets)},
                    {QStringLiteral("t_ms"), static_cast<qint64>(reading.t_ms)},
                    {QStringLiteral("celsius"), reading.celsius},
                    {QStringLiteral("alarm"), alarm_value(reading.alarm)}});
}

QByteArray event_payload(const PublishedAlarmEvent& event)
{
    // The alarm is given for an ending too, so a subscriber learns which one is over without
    // remembering the start.
    return compact(
        {{QStringLiteral("v"), 1},
         {QStringLiteral("serial"), event.serial},
         {QStringLiteral("name"), name_value(event.name)},
         {QStringLiteral("event"),
          event.change == AlarmChange::Started ? QStringLiteral("alarm_started") : QStringLiteral("alarm_ended")},
         {QStringLiteral("alarm"), alarm_value(event.alarm)},
         {QStringLiteral("time"), iso_time_with_offset(event.t_ms)},
         {QStringLiteral("t_ms"), static_cast<qint64>(event.t_ms)},
         {QStringLiteral("celsius"), event.celsius}});
}

QByteArray discovery_payload(const QString& prefix, const QString& client_id, const QString& serial,
                             const QString& name)
{
    // Holds the prefix as well as the serial, so the same sensor published under two prefixes
    // makes two entities instead of one replacing the other.
    const QString unique_id = topic_level(prefix) + QLatin1Char('_') + topic_level(serial);
    const QJsonObject device{{QStringLiteral("identifiers"), QJsonArray{unique_id}},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("serial_number"), serial},
                             {QStringLiteral("manufacturer"), QStringLiteral("Caldrix")},
                             {QStringLiteral("model"), QStringLiteral("USB temperature sensor")}};
    // Available while the program is online and the sensor is plugged in.
    const QJsonArray availability{
        QJsonObject{{QStringLiteral("topic"), client_status_topic(prefix, client_id)},
                    {QStringLiteral("payload_available"), QString::fromUtf8(online_payload())},
                    {QStringLiteral("payload_not_available"), QString::fromUtf8(offline_payload())}},
        QJsonObject{{QStringLiteral("topic"), sensor_status_topic(prefix, serial)},
                    {QStringLiteral("payload_available"), QString::fromUtf8(sensor_status_payload(true))},
                    {QStringLiteral("payload_not_available"), QString::fromUtf8(sensor_status_payload(false))}}};
    // The reading topic serves twice: value_template picks celsius as the state, and the whole
    // JSON becomes the entity's attributes. With availability_mode "all", an unplugged sensor
    // shows as unavailable even while the program is online.
    return compact({{QStringLiteral("name"), name},
                    {QStringLiteral("unique_id"), unique_id},
                    {QStringLiteral("object_id"), unique_id},
                    {QStringLiteral("state_topic"), reading_topic(prefix, serial)},
                    {QStringLiteral("value_template"), QStringLiteral("{{ value_json.celsius }}")},
                    {QStringLiteral("json_attributes_topic"), reading_topic(prefix, serial)},
                    {QStringLiteral("device_class"), QStringLiteral("temperature")},
                    {QStringLiteral("unit_of_measurement"), QStringLiteral("°C")},
                    {QStringLiteral("state_class"), QStringLiteral("measurement")},
                    {QStringLiteral("availability"), availability},
                    {QStringLiteral("availability_mode"), QStringLiteral("all")},
                    {QStringLiteral("device"), device}});
}

QByteArray online_payload()
{
    // discovery_payload() announces these same bytes as payload_available. Home Assistant compares
    // them exactly, so what is published on the client's status topic must match.
    return QByteArrayLiteral("online");
}

QByteArray offline_payload()
{
    return QByteArrayLiteral("offline");
}

QByteArray sensor_status_payload(bool connected)
{
    // Differs from the client's online and offline; discovery_payload() calls this with both
    // values to announce the pair.
    return connected ? QByteArrayLiteral("connected") : QByteArrayLiteral("disconnected");
}
