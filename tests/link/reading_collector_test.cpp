#include "ManualClock.h"
#include "MeasurementQueue.h"
#include "PtySensor.h"
#include "ReadingCollector.h"
#include "ReadingStream.h"
#include "SensorLink.h"
#include "WaitUntil.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Whether the owner is told of each push, as the queue goes in and out of being collected.
TEST(MeasurementQueue, OnlyAPushOntoAnEmptyQueueNobodyCollectsTellsTheOwner)
{
    MeasurementQueue queue;
    EXPECT_TRUE(queue.push({QStringLiteral("1"), 1}));
    EXPECT_FALSE(queue.push({QStringLiteral("2"), 2})) << "a batch is told once";
    EXPECT_EQ(queue.take_all().size(), 2U);

    queue.start_collecting();
    EXPECT_FALSE(queue.push({QStringLiteral("3"), 3})) << "the owner comes for it by itself";
    const std::vector<ArrivedMeasurement> collected = queue.collect();
    ASSERT_EQ(collected.size(), 1U);
    EXPECT_EQ(collected[0].text, QStringLiteral("3"));
    EXPECT_EQ(collected[0].arrival_us, 3);
    EXPECT_FALSE(queue.push({QStringLiteral("4"), 4})) << "a collection that found texts goes on collecting";
    EXPECT_EQ(queue.collect().size(), 1U);

    EXPECT_TRUE(queue.collect().empty());
    EXPECT_TRUE(queue.push({QStringLiteral("5"), 5})) << "a collection that found none ends it";
}

// A text sink that notes whether the link's readings were being collected when each came.
struct NotingSink final : ReadingSink {
    void reading_arrived(const QString& text, std::int64_t) override
    {
        texts << text;
        collected << (collector && link && collector->collects(*link));
    }
    void link_lost() override { ++losses; }

    QStringList texts;
    QList<bool> collected;
    int losses = 0;
    const ReadingCollector* collector = nullptr;
    const SensorLink* link = nullptr;
};

class ReadingCollectorTest : public ::testing::Test {
protected:
    ReadingCollectorTest()
    {
        stream.add_sink(sink);
        sink.collector = &collector;
        sink.link = &link;
        link.open(sensor.slave_path());
    }

    bool send_and_wait(const QString& line)
    {
        const int before = sink.texts.size();
        sensor.send(line.toLatin1() + '\n');
        return wait_until([&] { return sink.texts.size() > before; }) && sink.texts.last() == line;
    }

    PtySensor sensor;
    ManualClock clock;  // stands still: every batch comes within a frame of the one before
    ReadingStream stream;
    NotingSink sink;
    ReadingCollector collector;
    SensorLink link{clock, stream, &collector};
};

TEST_F(ReadingCollectorTest, ASensorFasterThanAFrameIsCollectedUntilItFallsQuietAndLosesNothing)
{
    ASSERT_TRUE(send_and_wait(QStringLiteral("1")));
    EXPECT_FALSE(collector.collects(link)) << "a first batch wakes the thread itself";
    ASSERT_TRUE(send_and_wait(QStringLiteral("2")));
    EXPECT_TRUE(collector.collects(link)) << "a second one within a frame: collected from now on";

    // Collected: lines are taken at the frames, with no word from the reader.
    // A frame may come while the reader gathers and let the link go for a
    // batch (the reader's pace decides that); either way every line comes
    // once, in order.
    QStringList burst;
    QByteArray bytes;
    for (int i = 3; i < 503; ++i) {
        burst << QString::number(i);
        bytes += QByteArray::number(i) + '\n';
    }
    sensor.send(bytes);
    ASSERT_TRUE(wait_until([&] { return sink.texts.size() == 502; }));
    EXPECT_EQ(sink.texts.mid(2), burst);

    // A frame that finds nothing lets the link go; the next line still comes.
    ASSERT_TRUE(wait_until([&] { return !collector.collects(link); }));
    ASSERT_TRUE(send_and_wait(QStringLiteral("503")));
    EXPECT_FALSE(sink.collected.last());
    EXPECT_EQ(sink.texts.size(), 503);
}

// A busy reader hands over a batch a frame; a sensor the display keeps up
// with keeps waking the thread itself.
TEST_F(ReadingCollectorTest, OnlyBatchesLessThanTwoCollectionsApartAreCollected)
{
    constexpr std::int64_t collection_us = ReadingCollector::interval_ms * 1000;
    ASSERT_TRUE(send_and_wait(QStringLiteral("1")));
    clock.advance_us(2 * collection_us);
    ASSERT_TRUE(send_and_wait(QStringLiteral("2")));
    EXPECT_FALSE(collector.collects(link));
    clock.advance_us(2 * collection_us - 1);
    ASSERT_TRUE(send_and_wait(QStringLiteral("3")));
    EXPECT_TRUE(collector.collects(link));
}

TEST_F(ReadingCollectorTest, ALinkLostOrClosedWhileCollectedIsForgotten)
{
    ASSERT_TRUE(send_and_wait(QStringLiteral("1")));
    ASSERT_TRUE(send_and_wait(QStringLiteral("2")));
    ASSERT_TRUE(collector.collects(link));
    sensor.hang_up();
    ASSERT_TRUE(wait_until([&] { return sink.losses == 1; }));
    EXPECT_FALSE(collector.collects(link));
    EXPECT_EQ(sink.texts, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    // A link that goes while collected is never collected again.
    PtySensor other;
    ReadingStream other_stream;
    NotingSink other_sink;
    other_stream.add_sink(other_sink);
    auto closing = std::make_unique<SensorLink>(clock, other_stream, &collector);
    closing->open(other.slave_path());
    other.send("1\n");
    ASSERT_TRUE(wait_until([&] { return other_sink.texts.size() == 1; }));
    other.send("2\n");
    ASSERT_TRUE(wait_until([&] { return other_sink.texts.size() == 2; }));
    ASSERT_TRUE(collector.collects(*closing));
    closing->close();
    EXPECT_FALSE(collector.collects(*closing));
    closing.reset();
    collector.tick();
}

}  // namespace
