#include "FramePacer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

TEST(FramePacer, ManyRequestsBeforeAFrameAreOneRunAndAFrameWithoutRequestsNone)
{
    int runs = 0;
    FramePacer pacer([&runs] { ++runs; });
    pacer.tick();
    EXPECT_EQ(runs, 0);

    for (int i = 0; i < 100; ++i)
        pacer.request();
    EXPECT_TRUE(pacer.pending());
    EXPECT_EQ(runs, 0);
    pacer.tick();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(pacer.pending());
    pacer.tick();
    EXPECT_EQ(runs, 1);

    // A request made by the work itself is due at the following frame.
    FramePacer* self = nullptr;
    int chained = 0;
    FramePacer chaining([&] {
        if (++chained == 1)
            self->request();
    });
    self = &chaining;
    chaining.request();
    chaining.tick();
    EXPECT_EQ(chained, 1);
    EXPECT_TRUE(chaining.pending());
    chaining.tick();
    EXPECT_EQ(chained, 2);
}

TEST(FramePacer, TheEventLoopRunsADueFrameOnceAndATickedOneNotAgain)
{
    int runs = 0;
    FramePacer pacer([&runs] { ++runs; });
    pacer.request();
    pacer.request();
    const QDeadlineTimer deadline(10000);
    while (pacer.pending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(runs, 1);

    // Ticked by hand: the timer it had started is stopped with it.
    pacer.request();
    pacer.tick();
    EXPECT_EQ(runs, 2);
    QDeadlineTimer past_a_frame(10 * FramePacer::frame_ms);
    while (!past_a_frame.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    EXPECT_EQ(runs, 2);
}

// A caller woken often anyway: once a frame has passed since the last work,
// the due work runs when this wake's events are done, once, not a frame later.
TEST(FramePacer, RidingAlongRunsTheDueWorkInTheSameWakeOnceAFrameHasPassed)
{
    std::int64_t now_ms = 1000;
    int runs = 0;
    FramePacer pacer([&runs] { ++runs; }, FramePacer::frame_ms, [&now_ms] { return now_ms; });
    pacer.request_riding_along();
    pacer.tick();
    ASSERT_EQ(runs, 1);

    now_ms += FramePacer::frame_ms - 1;
    pacer.request_riding_along();
    EXPECT_TRUE(pacer.pending()) << "within a frame of the last work it waits";
    now_ms += 1;
    pacer.request_riding_along();
    pacer.request_riding_along();
    EXPECT_EQ(runs, 1) << "never in the middle of the caller's changes";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(pacer.pending());
}

// Work that comes seldom (a row every 100 ms) is done in the wake that
// brings it, and a change right after it still waits for its frame. The
// frame here is long, so the real timer never fires while the test runs.
TEST(FramePacer, RidingAlongAfterTwoFramesOfRestRunsInTheSameWake)
{
    constexpr int frame_ms = 60'000;
    std::int64_t now_ms = 1000;
    int runs = 0;
    FramePacer pacer([&runs] { ++runs; }, frame_ms, [&now_ms] { return now_ms; });
    pacer.request_riding_along();
    QCoreApplication::processEvents();
    ASSERT_EQ(runs, 1) << "the very first work has rested forever";

    now_ms += frame_ms;
    pacer.request_riding_along();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1) << "one frame of rest: the frame timer";
    EXPECT_TRUE(pacer.pending());
    pacer.tick();
    ASSERT_EQ(runs, 2);

    now_ms += 2 * frame_ms;
    pacer.request_riding_along();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 3);
}
