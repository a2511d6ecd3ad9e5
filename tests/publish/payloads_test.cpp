/*
 * Checks the pure functions behind publishing: MQTT topics built from a prefix and serial, the
 * JSON text of a reading, its local timestamp, and the wait before a reconnect. They need no
 * broker, only inputs and expected text. The timestamp test is the exception: it changes the time
 * zone of the whole process and has to put it back.
 */
#include "LocalOffsets.h"
#include "Payloads.h"
#include "ReconnectBackoff.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

TEST(TopicLevel, keeps_plain_serials_and_encodes_whatever_could_change_the_topics_structure)
{
    // An escaped character becomes an underscore and two hex digits for each of its UTF-8 bytes,
    // so é, bytes C3 A9, gives _C3_A9.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("207F3592"), QStringLiteral("207F3592")},
        {QStringLiteral("rig-3"), QStringLiteral("rig-3")},
        {QStringLiteral("A/B"), QStringLiteral("A_2FB")},
        {QStringLiteral("+"), QStringLiteral("_2B")},
        {QStringLiteral("#"), QStringLiteral("_23")},
        {QStringLiteral("a_2F"), QStringLiteral("a_5F2F")},  // the escape itself is escaped: no two serials meet
        {QStringLiteral("é"), QStringLiteral("_C3_A9")},
        {QStringLiteral(" "), QStringLiteral("_20")},
    };
    for (const auto& [serial, level] : cases)
        EXPECT_EQ(topic_level(serial), level) << serial.toStdString();
    // The prefix keeps its slash here, as its levels are wanted, but the discovery topic folds
    // prefix and serial into one level.
    EXPECT_EQ(reading_topic(QStringLiteral("lab/caldrix"), QStringLiteral("x/+")),
              QStringLiteral("lab/caldrix/x_2F_2B/reading"));
    EXPECT_EQ(discovery_topic(QStringLiteral("lab/caldrix"), QStringLiteral("S1")),
              QStringLiteral("homeassistant/sensor/lab_2Fcaldrix_S1/config"));
}

TEST(ReadingPayload, carries_every_field_with_texts_escaped)
{
    const QString name = QStringLiteral("Bench \"7\" \\ fridge\n°C\t</script>");
    LocalOffsets offsets;
    const QByteArray payload =
        reading_payload({QStringLiteral("S\"1"), name, 42, 1'615'000'000'123, -3.5, Alarm::Low}, offsets);
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(payload, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << payload.toStdString();
    // Seven of the eight members are checked by name below.
    EXPECT_EQ(object.size(), 8);
    EXPECT_EQ(object[QStringLiteral("v")].toInt(), 1);
    EXPECT_EQ(object[QStringLiteral("serial")].toString(), QStringLiteral("S\"1"));
    EXPECT_EQ(object[QStringLiteral("name")].toString(), name);
    EXPECT_EQ(object[QStringLiteral("seq")].toInt(), 42);
    // Read as a double because the value is beyond an int; a double holds it exactly.
    EXPECT_EQ(object[QStringLiteral("t_ms")].toDouble(), 1'615'000'000'123.0);
    EXPECT_EQ(object[QStringLiteral("celsius")].toDouble(), -3.5);
    EXPECT_EQ(object[QStringLiteral("alarm")].toString(), QStringLiteral("low"));
    EXPECT_FALSE(payload.contains('\n'));

    const QJsonObject quiet =
        QJsonDocument::fromJson(reading_payload({QStringLiteral("S"), QString(), 1, 0, 20.0, Alarm::None}, offsets))
            .object();
    // isNull() is false for an absent key, so the member must be there with the value null.
    EXPECT_TRUE(quiet[QStringLiteral("alarm")].isNull());
}

TEST(ReadingPayload, time_is_local_with_its_offset)
{
    // A null array means TZ was not set, which the end of the test tells apart from set but empty.
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Asia/Kolkata");
    ::tzset();
    EXPECT_EQ(iso_time_with_offset(1'615'000'000'123), QStringLiteral("2021-03-06T08:36:40.123+05:30"));
    qputenv("TZ", "America/New_York");
    ::tzset();
    EXPECT_EQ(iso_time_with_offset(1'615'000'000'123), QStringLiteral("2021-03-05T22:06:40.123-05:00"));
    // A publisher keeps its offsets; they still follow the clocks going forward.
    LocalOffsets kept;
    // The two instants are one millisecond apart, on either side of the jump from 02:00 to 03:00,
    // so an offset kept from the first call must not serve the second.
    EXPECT_EQ(iso_time_with_offset(1'615'705'199'999, kept), QStringLiteral("2021-03-14T01:59:59.999-05:00"));
    EXPECT_EQ(iso_time_with_offset(1'615'705'200'000, kept), QStringLiteral("2021-03-14T03:00:00.000-04:00"));
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    ::tzset();
}

TEST(ReconnectDelay, doubles_from_one_second_to_a_minute)
{
    // Failure 6 waits 32 s; failure 7 would wait 64 and is held at 60. A count of 1000 shows that
    // the doubling does not overflow.
    const std::pair<int, int> cases[] = {{1, 1},  {2, 2},  {3, 4},  {4, 8},    {5, 16},
                                         {6, 32}, {7, 60}, {8, 60}, {1000, 60}};
    for (const auto& [failures, seconds] : cases)
        EXPECT_EQ(reconnect_delay(failures).count(), seconds) << failures;
}

}  // namespace
