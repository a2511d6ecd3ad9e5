#include "FramePacer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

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

// A caller woken every frame with many changes a wake: the work runs in the
// first wake that finds an interval passed since the last work, once, when
// the wake's events are done; however many changes an earlier wake brought,
// that wake never runs it. The interval here is long, so the fallback timer
// never fires while the test runs.
TEST(FramePacer, RidingAlongRunsInTheFirstWakeAnIntervalAfterTheLastWork)
{
    constexpr int interval_ms = 60'000;
    std::int64_t now_ms = 1000;
    int runs = 0;
    FramePacer pacer([&runs] { ++runs; }, interval_ms, [&now_ms] { return now_ms; });
    pacer.request_riding_along();
    QCoreApplication::processEvents();
    ASSERT_EQ(runs, 1) << "the very first work has rested forever";

    for (const int wake_after_ms : {interval_ms / 2, interval_ms / 8}) {
        now_ms += wake_after_ms;
        for (int change = 0; change < 3; ++change)
            pacer.request_riding_along();
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 1) << "a wake " << wake_after_ms << " ms later, before the interval has passed";
        EXPECT_TRUE(pacer.pending());
    }
    // A timer's slack: a wake a little early still finds it due.
    now_ms += interval_ms / 8;
    pacer.request_riding_along();
    pacer.request_riding_along();
    EXPECT_EQ(runs, 1) << "never in the middle of the caller's changes";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(pacer.pending());

    // A change that comes seldom is due in the wake that brings it.
    now_ms += 3 * interval_ms;
    pacer.request_riding_along();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 3);
}

// Wakes that stop coming leave the work to the pacer's own timer.
TEST(FramePacer, RidingAlongWorkNotYetDueRunsWithoutAnotherWake)
{
    int runs = 0;
    FramePacer pacer([&runs] { ++runs; });
    pacer.request_riding_along();
    QCoreApplication::processEvents();
    ASSERT_EQ(runs, 1);
    pacer.request_riding_along();
    const QDeadlineTimer deadline(10000);
    while (runs < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(pacer.pending());
}

// Two parts of one window: the other pacer's waiting work runs right after
// this one's, and not when it has none waiting or is let go.
TEST(FramePacer, WorkTakenAlongRunsRightAfterIfWaiting)
{
    std::vector<QString> order;
    FramePacer plot([&order] { order.push_back(QStringLiteral("plot")); });
    FramePacer display([&order] { order.push_back(QStringLiteral("display")); });
    plot.take_along(&display);

    display.request();
    plot.request();
    plot.tick();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("plot"), QStringLiteral("display")}));
    EXPECT_FALSE(display.pending());

    plot.request();
    plot.tick();
    EXPECT_EQ(order.size(), 3U) << "no display work was waiting";

    plot.take_along(nullptr);
    display.request();
    plot.request();
    plot.tick();
    EXPECT_EQ(order.back(), QStringLiteral("plot"));
    EXPECT_TRUE(display.pending());
}
