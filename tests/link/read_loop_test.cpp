#include "LineFramer.h"
#include "ManualClock.h"
#include "ReadLoop.h"
#include "ScriptedSource.h"
#include "TimedSource.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using Arrival = ByteSource::Arrival;
using Wait = ScriptedSource::Wait;

const QString wait_call = QStringLiteral("wait %1").arg(ReadLoop::read_timeout_ms);
const QString pause_call = QStringLiteral("pause %1").arg(ReadLoop::pause_after_failure_ms);
const QString gather_call = QStringLiteral("pause %1").arg(ReadLoop::gather_ms);
const QString close_call = QStringLiteral("close");
const QString link_lost_call = QStringLiteral("link lost");

QStringList texts(std::initializer_list<const char*> utf8)
{
    QStringList list;
    for (const char* text : utf8)
        list << QString::fromUtf8(text);
    return list;
}

// Runs the loop on this thread over the script and keeps what it gave.
struct ScriptedRun {
    explicit ScriptedRun(std::deque<Wait> waits, int pauses_until_stop = 3)
        : source(std::move(waits), pauses_until_stop)
    {
        source.stop_reading = [this] { keep_reading = false; };
    }

    QStringList go()
    {
        ReadLoop(source, keep_reading, clock)
            .run(
                [this](const QString& text, std::int64_t arrival_us) {
                    given << text;
                    arrivals_us.push_back(arrival_us);
                },
                [this] { source.calls << link_lost_call; });
        return given;
    }

    // Each wait takes this long on the loop's clock.
    void wait_takes_us(std::int64_t us)
    {
        source.before_each_wait = [this, us] { clock.advance_us(us); };
    }

    std::atomic<bool> keep_reading{true};
    ManualClock clock;
    std::vector<std::int64_t> arrivals_us;
    ScriptedSource source;
    QStringList given;
};

TEST(ReadLoop, EachReadGivesOneTextWithoutItsLastCharacter)
{
    const QChar replacement(QChar::ReplacementCharacter);
    const QString bound_text(LineFramer::max_read_bytes - 1, QLatin1Char('7'));
    struct Case {
        const char* name;
        std::deque<Wait> waits;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"lines in one arrival", {{Arrival::Bytes, "23.45\n24.50\n"}}, texts({"23.45", "24.50"})},
        {"a line in pieces",
         {{Arrival::Bytes, "2"}, {Arrival::Bytes, "3.4"}, {Arrival::Bytes, "5\n"}},
         texts({"23.45"})},
        {"carriage return and line feed", {{Arrival::Bytes, "23.45\r\n"}}, texts({"23.45\r"})},
        {"a lone line feed", {{Arrival::Bytes, "\n"}}, texts({""})},
        {"silence", {{Arrival::Silence, ""}, {Arrival::Silence, ""}}, texts({"", ""})},
        {"a pause inside a line",
         {{Arrival::Bytes, "23."}, {Arrival::Silence, ""}, {Arrival::Bytes, "45\n"}},
         texts({"23", "45"})},
        {"a last line without line feed", {{Arrival::Bytes, "23.45"}, {Arrival::Silence, ""}}, texts({"23.4"})},
        {"bytes that are not UTF-8",
         {{Arrival::Bytes,
           "\xff\xfe"
           "23.45\n24\n"}},
         {QString(replacement) + replacement + QStringLiteral("23.45"), QStringLiteral("24")}},
        {"a line longer than the bound",
         {{Arrival::Bytes, QByteArray(10000, '7') + "\n"}},
         {bound_text, bound_text, QString(10000 - 2 * LineFramer::max_read_bytes, QLatin1Char('7'))}},
        {"a line cut by a failure is lost", {{Arrival::Bytes, "23.45\n24."}, {Arrival::Failure, ""}}, texts({"23.45"})},
        {"bytes that arrive with the failure are lost", {{Arrival::Failure, "24.00\n"}}, QStringList()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRun run(c.waits);
        EXPECT_EQ(run.go(), c.expected);
        for (const QString& call : run.source.calls)
            EXPECT_TRUE(call == wait_call || call == gather_call || call == close_call || call == pause_call
                        || call == link_lost_call)
                << call.toStdString();
    }
}

TEST(ReadLoop, LinesCloseTogetherLetTheNextOnesGather)
{
    // A millisecond a wait, none a pause: the lines come faster than the
    // gathering pause, and every wait blocks, so lines read together share
    // the stamp of the wait that brought them.
    ScriptedRun run({{Arrival::Bytes, "1\n"},
                     {Arrival::Bytes, "2\n3\n4"},
                     {Arrival::Bytes, "5\n"},
                     {Arrival::Silence, ""},
                     {Arrival::Bytes, "6\n"}});
    run.wait_takes_us(1000);
    EXPECT_EQ(run.go(), texts({"1", "2", "3", "45", "", "6"}));
    // The first line has none before it; lines already held are given
    // without a pause; a held piece of a line gathers its rest; the text
    // that silence ended lets nothing gather, and the line after it is
    // measured from the line before the silence.
    EXPECT_EQ(run.source.calls,
              (QStringList{wait_call, wait_call, gather_call, wait_call, gather_call, wait_call, wait_call, gather_call,
                           wait_call, close_call, link_lost_call, pause_call}));
    const std::int64_t start_us = ManualClock().monotonic_us();
    EXPECT_EQ(run.arrivals_us,
              (std::vector<std::int64_t>{start_us + 1000, start_us + 2000, start_us + 2000, start_us + 3000,
                                         start_us + 4000, start_us + 5000}));
}

TEST(ReadLoop, GatheredLinesAreStampedWithinALinePeriodOfTheirArrival)
{
    // At the full line rate and at a pace that still gathers, each line's
    // digits half a period before its line feed, under sleeps that overrun
    // as on a loaded machine.
    constexpr int lines = 2000;
    for (const std::int64_t period_us : {600, 7000}) {
        for (const std::int64_t overrun_us : {0, 100, 300}) {
            SCOPED_TRACE("period " + std::to_string(period_us) + " us, overrun " + std::to_string(overrun_us) + " us");
            ManualClock clock;
            std::vector<std::int64_t> line_feed_at_us;
            std::vector<TimedSource::Delivery> deliveries;
            for (int n = 0; n < lines; ++n) {
                line_feed_at_us.push_back(clock.monotonic_us() + 1000 + n * period_us);
                deliveries.push_back({line_feed_at_us.back() - period_us / 2, QByteArray::number(n)});
                deliveries.push_back({line_feed_at_us.back(), "\n"});
            }
            // The lines stop in the middle of the last gathering, which
            // stamps them as if they had filled it: its lines are left out.
            const std::int64_t steady_until_us = line_feed_at_us.back() - 2 * ReadLoop::gather_ms * 1000;
            TimedSource source(clock, std::move(deliveries), overrun_us);
            std::atomic<bool> keep_reading{true};
            source.stop_reading = [&keep_reading] { keep_reading = false; };
            int given = 0;
            std::int64_t worst_error_us = 0;
            ReadLoop(source, keep_reading, clock)
                .run(
                    [&](const QString& text, std::int64_t arrival_us) {
                        ASSERT_EQ(text, QString::number(given));
                        const std::int64_t line_feed_us = line_feed_at_us[given++];
                        if (line_feed_us < steady_until_us)
                            worst_error_us = std::max(worst_error_us, std::abs(arrival_us - line_feed_us));
                    },
                    [] {});
            EXPECT_EQ(given, lines);
            EXPECT_LE(worst_error_us, period_us);
        }
    }
}

TEST(ReadLoop, LinesFurtherApartThanTheGatheringAreEachReadAsTheyCome)
{
    ScriptedRun run({{Arrival::Bytes, "1\n"}, {Arrival::Bytes, "2\n"}, {Arrival::Bytes, "3"}, {Arrival::Bytes, "\n"}});
    run.wait_takes_us(ReadLoop::gather_ms * 1000);
    EXPECT_EQ(run.go(), texts({"1", "2", "3"}));
    EXPECT_EQ(
        run.source.calls,
        (QStringList{wait_call, wait_call, wait_call, wait_call, wait_call, close_call, link_lost_call, pause_call}));
}

TEST(ReadLoop, AFailedReadClosesTheSourceIsToldOnceAndPausesBeforeEachTurn)
{
    ScriptedRun run({{Arrival::Bytes, "23.45\n"}, {Arrival::Failure, ""}});
    EXPECT_EQ(run.go(), texts({"23.45"}));
    EXPECT_FALSE(run.source.is_open());
    // A closed source is not waited on again: each later turn fails at once,
    // and only the first failure is told.
    EXPECT_EQ(run.source.calls,
              (QStringList{wait_call, wait_call, close_call, link_lost_call, pause_call, close_call, pause_call,
                           close_call, pause_call}));
}

TEST(ReadLoop, ASourceClosedBeforeTheFirstTurnIsNeverWaitedOn)
{
    ScriptedRun run({{Arrival::Bytes, "23.45\n"}}, 1);
    run.source.close();
    run.source.calls.clear();
    EXPECT_EQ(run.go(), QStringList());
    EXPECT_EQ(run.source.calls, (QStringList{close_call, link_lost_call, pause_call}));
}

TEST(ReadLoop, AReadUnderWayWhenTheFlagIsClearedIsGivenAndIsTheLast)
{
    // The flag is cleared while "23." waits for the rest of its line.
    ScriptedRun run({{Arrival::Bytes, "1\n23."}, {Arrival::Bytes, "45\n24.00\n", true}});
    EXPECT_EQ(run.go(), texts({"1", "23.45"}));
    EXPECT_EQ(run.source.calls, (QStringList{wait_call, wait_call}));
    EXPECT_TRUE(run.source.is_open());

    // The same when silence ends the read under way.
    ScriptedRun silent({{Arrival::Bytes, "23."}, {Arrival::Silence, "", true}, {Arrival::Bytes, "24.00\n"}});
    EXPECT_EQ(silent.go(), texts({"23"}));
}

TEST(ReadLoop, AFlagClearedBeforeTheFirstTurnReadsNothing)
{
    ScriptedRun run({{Arrival::Bytes, "23.45\n"}});
    run.keep_reading = false;
    EXPECT_EQ(run.go(), QStringList());
    EXPECT_EQ(run.source.calls, QStringList());
}

TEST(ReadLoop, AFailureWhileTheFlagIsClearedEndsTheLoopAfterItsPause)
{
    ScriptedRun run({{Arrival::Bytes, "24."}, {Arrival::Failure, "", true}});
    EXPECT_EQ(run.go(), QStringList());
    EXPECT_EQ(run.source.calls, (QStringList{wait_call, wait_call, close_call, link_lost_call, pause_call}));
}

}  // namespace
