#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class LocalOffsets;

// What goes to the broker: topic names and JSON payloads. Every text in a
// payload comes from a sensor or the user and is escaped by QJsonDocument.

enum class Alarm { None, Low, High };

struct PublishedReading {
    QString serial;
    QString name;
    std::uint64_t seq = 0;
    std::int64_t t_ms = 0;  // since the Unix epoch
    double celsius = 0;
    Alarm alarm = Alarm::None;
};

enum class AlarmChange { Started, Ended };

struct PublishedAlarmEvent {
    QString serial;
    QString name;
    AlarmChange change = AlarmChange::Started;
    Alarm alarm = Alarm::High;
    std::int64_t t_ms = 0;
    double celsius = 0;
};

// One topic level made from any text, so a serial holding "+", "#" or "/"
// stays one level that no subscription matches by wildcard. Letters, digits
// and "-" stay; every other UTF-8 byte becomes "_" and two upper-case hex
// digits ("A/B" -> "A_2FB", "a_b" -> "a_5Fb"). Distinct texts stay distinct,
// and the result is a valid Home Assistant object id and file name.
QString topic_level(const QString& text);

QString reading_topic(const QString& prefix, const QString& serial);
QString sensor_status_topic(const QString& prefix, const QString& serial);
QString event_topic(const QString& prefix, const QString& serial);
QString client_status_topic(const QString& prefix, const QString& client_id);
QString discovery_topic(const QString& prefix, const QString& serial);

// The local time of t_ms in ISO 8601 with milliseconds and its UTC offset;
// a publisher keeps its offsets, so a reading costs no look at the zone file.
QString iso_time_with_offset(std::int64_t t_ms, LocalOffsets& offsets);
QString iso_time_with_offset(std::int64_t t_ms);

QByteArray reading_payload(const PublishedReading& reading, LocalOffsets& offsets);
QByteArray event_payload(const PublishedAlarmEvent& event);
// Home Assistant's MQTT discovery config of one sensor's temperature.
QByteArray discovery_payload(const QString& prefix, const QString& client_id, const QString& serial,
                             const QString& name);

QByteArray online_payload();
QByteArray offline_payload();
QByteArray sensor_status_payload(bool connected);
