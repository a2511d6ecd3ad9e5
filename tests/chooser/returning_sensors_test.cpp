/*
 * Checks, as a table of small scenes, which found sensor is handed back to which waiting window.
 * Each scene is turned into the types match_returning_sensors takes, and its answer into short
 * strings, so a whole result can be compared in one step and a failure prints readably.
 */
#include "ReturningSensors.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A port name and a serial number; no serial number is written nullptr.
struct Sensor {
    const char* port;
    const char* serial;
};

std::optional<QString> serial_of(const Sensor& sensor)
{
    // nullptr must become nullopt, not an empty QString, because a missing serial number is
    // matched by rules of its own.
    return sensor.serial ? std::optional<QString>(QString::fromUtf8(sensor.serial)) : std::nullopt;
}

struct Case {
    const char* name;
    std::vector<Sensor> waiting;
    std::vector<Sensor> found;
    std::vector<const char*> being_read;
    // "window index:port" for each match, in the order of the windows.
    std::vector<const char*> expected;
};

QStringList texts(const std::vector<const char*>& utf8)
{
    QStringList out;
    for (const char* text : utf8)
        out << QString::fromUtf8(text);
    return out;
}

QStringList matches_of(const Case& c)
{
    // The position in this list is the window index that the matches refer to.
    std::vector<WaitingSensor> waiting;
    for (const Sensor& window : c.waiting)
        waiting.push_back({QString::fromUtf8(window.port), serial_of(window)});
    DeviceDictionary found;
    for (const Sensor& sensor : c.found)
        found.insert({QString::fromUtf8(sensor.port), QStringLiteral("d"), QStringLiteral("h"), serial_of(sensor),
                      0x0483, 0x5740});
    // A window left without a sensor adds nothing, so "1:C" alone means that window 0 still waits.
    QStringList out;
    for (const ReturningSensor& match : match_returning_sensors(waiting, found, texts(c.being_read)))
        out << QStringLiteral("%1:%2").arg(match.waiting_index).arg(match.device.com_port);
    return out;
}

TEST(ReturningSensors, WhichFoundSensorBelongsToWhichWaitingWindow)
{
    // A serial number decides when the window has one, so S1 is followed from A to B, and S2 on A
    // is refused. Without one, the port name must agree and the found sensor must lack a serial
    // number too. Where several share S1, an equal port name is settled first: a sensor on B goes
    // to window 1 although window 0 comes earlier, while one on C, matching neither name, goes to
    // window 0. Ports in being_read are left out whichever way they would match.
    const Case cases[] = {
        {"nothing found", {{"A", "S1"}}, {}, {}, {}},
        {"same serial, same name", {{"A", "S1"}}, {{"A", "S1"}}, {}, {"0:A"}},
        {"same serial on a new name", {{"A", "S1"}}, {{"B", "S1"}}, {}, {"0:B"}},
        {"another serial on the old name", {{"A", "S1"}}, {{"A", "S2"}}, {}, {}},
        {"no serial, same name", {{"A", nullptr}}, {{"A", nullptr}}, {}, {"0:A"}},
        {"no serial, new name", {{"A", nullptr}}, {{"B", nullptr}}, {}, {}},
        {"no serial, a sensor with one on the old name", {{"A", nullptr}}, {{"A", "S1"}}, {}, {}},
        {"two swap names, serials", {{"A", "S1"}, {"B", "S2"}}, {{"A", "S2"}, {"B", "S1"}}, {}, {"0:B", "1:A"}},
        {"two without serials come back on their names",
         {{"A", nullptr}, {"B", nullptr}},
         {{"B", nullptr}, {"A", nullptr}},
         {},
         {"0:A", "1:B"}},
        {"one of two back", {{"A", "S1"}, {"B", "S2"}}, {{"C", "S2"}}, {}, {"1:C"}},
        {"the same name wins for a serial found twice", {{"A", "S1"}}, {{"B", "S1"}, {"A", "S1"}}, {}, {"0:A"}},
        {"two windows of one serial keep their names",
         {{"A", "S1"}, {"B", "S1"}},
         {{"B", "S1"}, {"A", "S1"}},
         {},
         {"0:A", "1:B"}},
        {"two windows of one serial, one sensor on the second's name",
         {{"A", "S1"}, {"B", "S1"}},
         {{"B", "S1"}},
         {},
         {"1:B"}},
        {"a sensor found once goes to one window", {{"A", "S1"}, {"B", "S1"}}, {{"C", "S1"}}, {}, {"0:C"}},
        {"a port being read is not given away", {{"A", nullptr}}, {{"A", nullptr}}, {"A"}, {}},
        {"a serial on a port being read is not given away", {{"A", "S1"}}, {{"B", "S1"}}, {"B"}, {}},
        {"other sensors around", {{"A", "S1"}}, {{"X", "S9"}, {"Y", nullptr}, {"Z", "S1"}}, {"X"}, {"0:Z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches_of(c), texts(c.expected)) << c.name;
}

}  // namespace
