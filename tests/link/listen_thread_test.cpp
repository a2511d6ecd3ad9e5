#include "ScriptedSource.h"
#include "SensorReader.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ListenThreadTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(warnings.taken(), QStringList()); }

    QtWarnings warnings;
};

// The reading rules themselves are tested on a script in read_loop_test; here
// the thread around them, on a script and on a real port.
TEST_F(ListenThreadTest, TextsReachTheOwnersThreadInTheirOrder)
{
    std::deque<ScriptedSource::Wait> waits;
    QStringList sent;
    for (int chunk = 0; chunk < 50; ++chunk) {
        QByteArray bytes;
        for (int line = 0; line < 20; ++line) {
            sent << QString::number(chunk * 20 + line);
            bytes += sent.last().toLatin1() + '\n';
        }
        waits.push_back({ScriptedSource::Arrival::Bytes, bytes});
    }
    auto source = std::make_unique<ScriptedSource>(waits);
    ScriptedSource& script = *source;
    ListenThread reader(std::move(source));
    EXPECT_EQ(reader.serial_instance, nullptr);
    script.stop_reading = [&reader] { reader.com_port_connected = false; };
    QObject receiver;
    QStringList texts;
    QObject::connect(&reader, &ListenThread::obtained_measurement_signal, &receiver,
                     [&](const QString& text) { texts << text; });
    reader.start();
    ASSERT_TRUE(reader.wait(wait_bound_ms));
    QCoreApplication::processEvents();
    EXPECT_EQ(texts, sent);
}

TEST_F(ListenThreadTest, LinesOnARealPortAreReadAndThePortIsHandedBack)
{
    SensorReader rig;
    rig.start();
    rig.sensor.send("23.45\n24.50\r\n");
    ASSERT_TRUE(rig.wait_for_text(QStringLiteral("24.50\r")));
    // A last line without a line feed is given when silence ends its read.
    rig.sensor.send("25.00");
    ASSERT_TRUE(rig.wait_for_text(QStringLiteral("25.0")));
    ASSERT_TRUE(rig.stop());

    QStringList readings = rig.texts;
    readings.removeAll(QString());  // silence between the lines
    EXPECT_EQ(readings, (QStringList{QStringLiteral("23.45"), QStringLiteral("24.50\r"), QStringLiteral("25.0")}));
    EXPECT_TRUE(rig.port->isOpen());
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

TEST_F(ListenThreadTest, AHangUpClosesThePortAndLosesTheLineUnderWay)
{
    SensorReader rig;
    rig.start();
    rig.sensor.send("23.45\n");
    ASSERT_TRUE(rig.wait_for_text(QStringLiteral("23.45")));
    // Unplugged in the middle of a line: its bytes are lost.
    rig.sensor.send("24.");
    rig.sensor.hang_up();
    ASSERT_TRUE(wait_until([&rig] { return rig.port_closed_by_reader(); }));
    EXPECT_TRUE(rig.reader->isRunning());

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
        rig.start();
        if (round % 3 == 2) {
            rig.sensor.send("23.45\n");
            ASSERT_TRUE(rig.wait_for_text(QStringLiteral("23.45")));
        }
        rig.sensor.hang_up();
        ASSERT_TRUE(wait_until([&rig] { return rig.port_closed_by_reader(); }));
        ASSERT_TRUE(rig.stop());
        EXPECT_FALSE(rig.port->isOpen());
    }
}

}  // namespace
