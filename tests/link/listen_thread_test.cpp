#include "SensorReader.h"

#include "LineFramer.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// One part of what a sensor sends, and the texts it must give. With
// then_silence the sensor then stays quiet until the read ends by time-out.
struct Step {
    QByteArray bytes;
    bool then_silence;
    QStringList texts;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

// The texts between the markers "begin" and "end" must be those of the
// steps. Silence lasts as long as the event loop takes to see its text, so
// more empty texts after a silent step are allowed; a step that follows one
// therefore never expects an empty text first.
void run_script(const Script& script)
{
    SCOPED_TRACE(script.name);
    SensorReader rig;
    rig.start();
    rig.sensor.send("begin\n");
    const auto texts_since_begin = [&rig] {
        const int begin = rig.texts.indexOf(QStringLiteral("begin"));
        return begin < 0 ? 0 : rig.texts.size() - begin - 1;
    };
    int expected = 0;
    for (const Step& step : script.steps) {
        rig.sensor.send(step.bytes);
        expected += step.texts.size();
        if (step.then_silence) {
            ASSERT_TRUE(wait_until([&] { return texts_since_begin() >= expected; }));
        }
    }
    rig.sensor.send("end\n");
    ASSERT_TRUE(rig.wait_for_text(QStringLiteral("end")));

    int at = rig.texts.indexOf(QStringLiteral("begin")) + 1;
    for (const Step& step : script.steps) {
        for (const QString& text : step.texts) {
            ASSERT_LT(at, rig.texts.size());
            EXPECT_EQ(rig.texts.at(at), text) << "text " << at;
            ++at;
        }
        while (step.then_silence && at < rig.texts.size() && rig.texts.at(at).isEmpty())
            ++at;
    }
    EXPECT_EQ(rig.texts.value(at), QStringLiteral("end"));
}

class ListenThreadTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(warnings.taken(), QStringList()); }

    QtWarnings warnings;
};

}  // namespace

TEST_F(ListenThreadTest, EachReadGivesOneTextWithoutItsLastCharacter)
{
    const QChar replacement(QChar::ReplacementCharacter);
    const QByteArray long_line = QByteArray(10000, '7') + "\n";
    const QString bound_text(LineFramer::max_read_bytes - 1, QLatin1Char('7'));
    const std::vector<Script> scripts = {
        {"lines", {{"23.45\n24.50\n", false, {QStringLiteral("23.45"), QStringLiteral("24.50")}}}},
        {"carriage return and line feed", {{"23.45\r\n", false, {QStringLiteral("23.45\r")}}}},
        {"a lone line feed", {{"\n", false, {QString()}}}},
        {"silence", {{"", true, {QString()}}}},
        {"a pause inside a line", {{"23.", true, {QStringLiteral("23")}}, {"45\n", false, {QStringLiteral("45")}}}},
        {"a last line without line feed", {{"23.45", true, {QStringLiteral("23.4")}}}},
        {"bytes that are not UTF-8",
         {{"\xff\xfe"
           "23.45\n24\n",
           false,
           {QString(replacement) + replacement + QStringLiteral("23.45"), QStringLiteral("24")}}}},
        {"a line longer than the bound",
         {{long_line,
           false,
           {bound_text, bound_text, QString(10000 - 2 * LineFramer::max_read_bytes, QLatin1Char('7'))}}}},
    };
    for (const Script& script : scripts)
        run_script(script);
}

TEST_F(ListenThreadTest, AFlagClearedBeforeTheFirstTurnReadsNothing)
{
    SensorReader rig;
    rig.sensor.send("23.45\n");
    rig.make_reader();
    rig.reader->com_port_connected = false;
    rig.reader->start();
    ASSERT_TRUE(rig.reader->wait(wait_bound_ms));
    QCoreApplication::processEvents();

    EXPECT_EQ(rig.texts, QStringList());
    EXPECT_EQ(rig.port->thread(), QThread::currentThread());
    ASSERT_TRUE(rig.port->isOpen());
    // Still there for whoever reads next, in the port or on its way to it.
    EXPECT_TRUE(wait_until([&rig] { return rig.port->bytesAvailable() + rig.sensor.unread_bytes() == 6; }));
}

TEST_F(ListenThreadTest, BytesThePortTookInBeforeTheStartAreRead)
{
    SensorReader rig;
    rig.sensor.send("23.45\n");
    // The open port's own event loop takes them in while it still belongs here.
    ASSERT_TRUE(wait_until([&rig] { return rig.port->bytesAvailable() == 6; }));
    rig.start();
    EXPECT_TRUE(rig.wait_for_text(QStringLiteral("23.45")));
}

TEST_F(ListenThreadTest, AReadUnderWayWhenTheFlagIsClearedIsEmittedAndIsTheLast)
{
    SensorReader rig;
    rig.start();
    // Both parts come off the port together, so once "1" is out the next
    // read is under way with "23." in it.
    rig.sensor.send("1\n23.");
    ASSERT_TRUE(rig.wait_for_text(QStringLiteral("1")));
    rig.reader->com_port_connected = false;
    rig.sensor.send("45\n24.00\n");
    ASSERT_TRUE(rig.stop());

    ASSERT_FALSE(rig.texts.isEmpty());
    EXPECT_EQ(rig.texts.last(), QStringLiteral("23.45"));
    EXPECT_FALSE(rig.texts.contains(QStringLiteral("24.00")));
    EXPECT_TRUE(rig.port->isOpen());
}

TEST_F(ListenThreadTest, AskingTheThreadToQuitDoesNotStopTheReading)
{
    SensorReader rig;
    rig.start();
    rig.reader->close_thread_signal_received();
    rig.sensor.send("23.45\n");
    ASSERT_TRUE(rig.wait_for_text(QStringLiteral("23.45")));
    EXPECT_TRUE(rig.reader->isRunning());
    rig.sensor.send("24.00\n");
    EXPECT_TRUE(rig.wait_for_text(QStringLiteral("24.00")));
}

TEST_F(ListenThreadTest, AHangUpClosesThePortAndEndsTheTexts)
{
    SensorReader rig;
    rig.make_reader();
    QObject receiver;
    int losses = 0;
    QObject::connect(rig.reader.get(), &ListenThread::link_lost_signal, &receiver, [&] { ++losses; });
    rig.reader->start();
    rig.sensor.send("23.45\n");
    ASSERT_TRUE(rig.wait_for_text(QStringLiteral("23.45")));
    // Unplugged in the middle of a line: its bytes are lost.
    rig.sensor.send("24.");
    rig.sensor.hang_up();
    ASSERT_TRUE(wait_until([&rig] { return rig.port_closed_by_reader(); }));

    // A reader that took the closed port for a silent one would go on giving
    // empty texts, one every 0.1 s; look for a few of those.
    QCoreApplication::processEvents();
    const int texts_at_close = rig.texts.size();
    QTest::qWait(500);
    EXPECT_EQ(rig.texts.size(), texts_at_close);
    EXPECT_TRUE(rig.reader->isRunning());
    // Told once, however many turns have failed since.
    EXPECT_EQ(losses, 1);

    ASSERT_TRUE(rig.stop());
    EXPECT_FALSE(rig.port->isOpen());
    for (const QString& text : rig.texts)
        EXPECT_TRUE(text.isEmpty() || text == QStringLiteral("23.45")) << text.toStdString();
}

TEST_F(ListenThreadTest, RepeatedHangUpsNeverHang)
{
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        SensorReader rig;
        // Hang up before the first read, during the first, and after a line.
        if (round % 3 == 0)
            rig.sensor.hang_up();
        rig.make_reader();
        QObject receiver;
        int losses = 0;
        QObject::connect(rig.reader.get(), &ListenThread::link_lost_signal, &receiver, [&] { ++losses; });
        rig.reader->start();
        if (round % 3 == 2) {
            rig.sensor.send("23.45\n");
            ASSERT_TRUE(rig.wait_for_text(QStringLiteral("23.45")));
        }
        rig.sensor.hang_up();
        ASSERT_TRUE(wait_until([&rig] { return rig.port_closed_by_reader(); }));
        ASSERT_TRUE(rig.stop());
        EXPECT_FALSE(rig.port->isOpen());
        QCoreApplication::processEvents();
        EXPECT_EQ(losses, 1);
    }
}
