#include "ManualClock.h"
#include "ScriptedSource.h"
#include "SensorReader.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace {

class ListenThreadTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(warnings.taken(), QStringList()); }

    QtWarnings warnings;
};

// A reader over a script, and what its owner takes from it on this thread.
struct ScriptedReader {
    explicit ScriptedReader(const std::deque<ScriptedSource::Wait>& waits)
    {
        auto source = std::make_unique<ScriptedSource>(waits);
        script = source.get();
        reader = std::make_unique<ListenThread>(std::move(source), clock);
        script->stop_reading = [this] { reader->com_port_connected = false; };
        // Each wait takes a millisecond of the script's time.
        script->before_each_wait = [this] { clock.advance_us(1000); };
        // Kept on the reader's thread after its last touch of the script, in
        // a way ThreadSanitizer sees (QThread's own hand-over is hidden in Qt).
        QObject::connect(
            reader.get(), &QThread::finished, reader.get(), [this] { run_over.set_value(); }, Qt::DirectConnection);
        QObject::connect(reader.get(), &ListenThread::obtained_measurement_signal, &receiver, [this] {
            ++calls;
            const std::vector<ArrivedMeasurement> batch = reader->take_measurements();
            empty_calls += batch.empty();
            taken.insert(taken.end(), batch.begin(), batch.end());
        });
    }

    // Waits for the script to run out; taking texts meanwhile runs this
    // thread's event loop, otherwise nothing is taken until the end.
    bool wait_for_end(bool take_meanwhile)
    {
        const std::future<void> over = run_over.get_future();
        const auto ended = [&over] { return over.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        const bool in_time = take_meanwhile
            ? wait_until(ended)
            : over.wait_for(std::chrono::milliseconds(wait_bound_ms)) == std::future_status::ready;
        return in_time && reader->wait(wait_bound_ms);
    }

    QStringList texts() const
    {
        QStringList list;
        for (const ArrivedMeasurement& measurement : taken)
            list << measurement.text;
        return list;
    }

    ManualClock clock;
    std::promise<void> run_over;
    ScriptedSource* script = nullptr;
    std::unique_ptr<ListenThread> reader;
    QObject receiver;
    int calls = 0;
    int empty_calls = 0;
    std::vector<ArrivedMeasurement> taken;
};

// Chunks of twenty numbered lines each.
std::deque<ScriptedSource::Wait> numbered_lines(int chunks, QStringList& sent)
{
    std::deque<ScriptedSource::Wait> waits;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        QByteArray bytes;
        for (int line = 0; line < 20; ++line) {
            sent << QString::number(chunk * 20 + line);
            bytes += sent.last().toLatin1() + '\n';
        }
        waits.push_back({ScriptedSource::Arrival::Bytes, bytes});
    }
    return waits;
}

// The reading rules themselves are tested on a script in read_loop_test; here
// the thread around them, on a script and on a real port.
TEST_F(ListenThreadTest, TextsWaitingTogetherCostTheOwnerOneCallAndKeepTheirArrivalTimes)
{
    QStringList sent;
    ScriptedReader rig(numbered_lines(50, sent));
    const std::int64_t start_us = rig.clock.monotonic_us();
    EXPECT_EQ(rig.reader->serial_instance, nullptr);
    rig.reader->start();
    ASSERT_TRUE(rig.wait_for_end(false));
    QCoreApplication::processEvents();

    EXPECT_EQ(rig.calls, 1);
    ASSERT_EQ(rig.texts(), sent);
    for (std::size_t i = 0; i < rig.taken.size(); ++i)
        EXPECT_EQ(rig.taken[i].arrival_us, start_us + static_cast<std::int64_t>(i / 20 + 1) * 1000) << i;
}

TEST_F(ListenThreadTest, AnOwnerTakingTextsWhileTheyArriveGetsEachOnceInOrder)
{
    QStringList sent;
    ScriptedReader rig(numbered_lines(2000, sent));
    rig.reader->start();
    ASSERT_TRUE(rig.wait_for_end(true));
    QCoreApplication::processEvents();

    EXPECT_EQ(rig.texts(), sent);
    // Every call finds texts: only a push onto an empty queue makes one.
    EXPECT_GE(rig.calls, 1);
    EXPECT_EQ(rig.empty_calls, 0);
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

TEST_F(ListenThreadTest, AHangUpClosesThePortIsToldOnceAndLosesTheLineUnderWay)
{
    SensorReader rig;
    rig.start();
    rig.sensor.send("23.45\n");
    ASSERT_TRUE(rig.wait_for_text(QStringLiteral("23.45")));
    // Unplugged in the middle of a line: its bytes are lost.
    rig.sensor.send("24.");
    rig.sensor.hang_up();
    ASSERT_TRUE(wait_until([&rig] { return rig.links_lost > 0 && rig.port_closed_by_reader(); }));
    EXPECT_TRUE(rig.reader->isRunning());

    ASSERT_TRUE(rig.stop());
    EXPECT_EQ(rig.links_lost, 1);
    EXPECT_FALSE(rig.port->isOpen());
    for (const QString& text : rig.texts)
        EXPECT_TRUE(text.isEmpty() || text == QStringLiteral("23.45")) << text.toStdString();
}

TEST_F(ListenThreadTest, TheLinkLostComesAfterTheTextsReadBeforeIt)
{
    std::deque<ScriptedSource::Wait> waits = {{ScriptedSource::Arrival::Bytes, "23.45\n24.00\n"},
                                              {ScriptedSource::Arrival::Failure, ""}};
    ScriptedReader rig(waits);
    QStringList texts_at_loss;
    int losses = 0;
    QObject::connect(rig.reader.get(), &ListenThread::link_lost_signal, &rig.receiver, [&] {
        ++losses;
        texts_at_loss = rig.texts();
    });
    rig.reader->start();
    ASSERT_TRUE(rig.wait_for_end(false));
    QCoreApplication::processEvents();

    EXPECT_EQ(losses, 1);
    EXPECT_EQ(texts_at_loss, (QStringList{QStringLiteral("23.45"), QStringLiteral("24.00")}));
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
        EXPECT_EQ(rig.links_lost, 1);
    }
}

}  // namespace
