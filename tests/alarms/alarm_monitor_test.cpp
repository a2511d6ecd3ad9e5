/*
 * Drives AlarmMonitor through scripted steps on a clock set by hand and compares the events as
 * short texts. Script sets the clock for each step, hands the step to the monitor and collects
 * what it returns. A table of cases covers starts, ends, delays and lost links; the remaining
 * tests look at the next check time, limits changed while alarms are on, and limits typed in
 * either unit.
 */
#include "AlarmMonitor.h"
#include "AlarmText.h"
#include "ManualClock.h"
#include "SettingsEntry.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double nan_reading = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_reading = std::numeric_limits<double>::infinity();

// One thing that happens at a time in seconds from the start: a reading
// ('r'), the link lost ('l') or back ('b'), or time passing ('c').
struct Step {
    double at_s;
    char what;
    // Read only for 'r' steps.
    double reading_c = 0;
};

// Gives "2 start HIGH 30.01/30": seconds from the start, edge, kind, then reading and limit. An
// event without a reading, such as a lost sensor, ends after the kind.
std::string event_text(const AlarmEvent& event, std::int64_t start_us)
{
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(double(event.time_us - start_us) / 1e6)
                       .arg(event.edge == AlarmEdge::Start ? QStringLiteral("start") : QStringLiteral("end"))
                       .arg(alarm_kind_text(event.kind));
    // limit_c is read whenever reading_c is set, so an event must carry both or neither.
    if (event.reading_c)
        text += QStringLiteral(" %1/%2").arg(*event.reading_c).arg(*event.limit_c);
    return text.toStdString();
}

// Clock and monitor live as long as the script, so a later run goes on from the state the earlier
// one left, with times still counted from the same start.
class Script {
public:
    explicit Script(const AlarmLimits& limits)
        : monitor_(clock_, limits)
    {
    }

    std::vector<std::string> run(const std::vector<Step>& steps)
    {
        std::vector<std::string> texts;
        for (const Step& step : steps) {
            // The clock moves before the step acts, since the monitor takes the time of a loss, a
            // return or a check from it.
            clock_.set_us(start_us_ + std::llround(step.at_s * 1e6));
            for (const AlarmEvent& event : act(step))
                texts.push_back(event_text(event, start_us_));
        }
        return texts;
    }

    AlarmMonitor& monitor() { return monitor_; }
    std::int64_t at(double s) const { return start_us_ + std::llround(s * 1e6); }

private:
    std::vector<AlarmEvent> act(const Step& step)
    {
        switch (step.what) {
        case 'r':
            return monitor_.reading(step.reading_c, clock_.now_us());
        case 'l':
            return monitor_.link_lost();
        case 'b':
            return monitor_.link_back();
        // Reached by 'c': nothing happens but the passing of time.
        default:
            return monitor_.check();
        }
    }

    // The order of these members matters: start_us_ reads the clock and the monitor is built with
    // it, so the clock must be initialised first.
    ManualClock clock_;
    const std::int64_t start_us_ = clock_.now_us();
    AlarmMonitor monitor_;
};

struct Case {
    const char* name;
    AlarmLimits limits;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

TEST(AlarmMonitor, LimitsHysteresisDelayFlickerAndDisconnects)
{
    const std::optional<double> none;
    // The values are the low limit, the high limit and the delay in seconds.
    const AlarmLimits high{none, 30.0, none};
    const AlarmLimits high_delayed{none, 30.0, 5.0};
    // An alarm starts strictly beyond its limit: 30 starts nothing, 30.01 does. Once on, it holds
    // at 29.85 and ends at 29.75. A delay is stricter: 29.99 at 4.5 s stops the count, which
    // begins again at 5 and gives the alarm at 10. NaN at 3 s leaves the count from 0 running, so
    // that alarm comes at 5. A reading beyond the limit needs to reach the delay, but a lost
    // sensor must exceed it: nothing at 5, an alarm at 5.1.
    const Case cases[] = {
        {"high starts at the first reading above",
         high,
         {{0, 'r', 29.9}, {1, 'r', 30}, {2, 'r', 30.01}, {3, 'r', 31}},
         {"2 start HIGH 30.01/30"}},
        {"it ends only 0.2 below the limit",
         high,
         {{0, 'r', 31}, {1, 'r', 29.9}, {2, 'r', 29.85}, {3, 'r', 29.75}, {4, 'r', 30.1}},
         {"0 start HIGH 31/30", "3 end HIGH 29.75/30", "4 start HIGH 30.1/30"}},
        {"a reading flickering around the limit gives one alarm",
         high,
         {{0, 'r', 29.95}, {1, 'r', 30.05}, {2, 'r', 29.95}, {3, 'r', 30.05}, {4, 'r', 29.9}, {5, 'r', 30.1}},
         {"1 start HIGH 30.05/30"}},
        {"low mirrors high",
         {-18.0, none, none},
         {{0, 'r', -17.9}, {1, 'r', -18.1}, {2, 'r', -17.85}, {3, 'r', -17.7}},
         {"1 start LOW -18.1/-18", "3 end LOW -17.7/-18"}},
        {"both limits, from one to the other",
         {10.0, 30.0, none},
         {{0, 'r', 5}, {1, 'r', 35}, {2, 'r', 20}},
         {"0 start LOW 5/10", "1 end LOW 35/10", "1 start HIGH 35/30", "2 end HIGH 20/30"}},
        {"with a delay the reading must stay beyond it that long",
         high_delayed,
         {{0, 'r', 31}, {4, 'r', 31}, {4.5, 'r', 29.99}, {5, 'r', 31}, {9.9, 'r', 31}, {10, 'r', 31}},
         {"10 start HIGH 31/30"}},
        {"a delay runs out between readings",
         high_delayed,
         {{0, 'r', 31}, {4.9, 'c'}, {5, 'c'}, {6, 'c'}},
         {"5 start HIGH 31/30"}},
        {"an end is not delayed",
         high_delayed,
         {{0, 'r', 31}, {5, 'r', 31}, {6, 'r', 29}},
         {"5 start HIGH 31/30", "6 end HIGH 29/30"}},
        {"no number changes nothing",
         high_delayed,
         {{0, 'r', 31}, {3, 'r', nan_reading}, {5, 'r', 31}, {6, 'r', nan_reading}, {7, 'r', 20}},
         {"5 start HIGH 31/30", "7 end HIGH 20/30"}},
        {"infinity is beyond", high, {{0, 'r', inf_reading}}, {"0 start HIGH inf/30"}},
        {"lost after more than 10 s without a delay",
         high,
         {{0, 'r', 25}, {1, 'l'}, {11, 'c'}, {11.5, 'c'}, {12, 'c'}, {20, 'b'}},
         {"11.5 start sensor lost", "20 end sensor lost"}},
        {"lost after more than the delay", high_delayed, {{0, 'l'}, {5, 'c'}, {5.1, 'c'}}, {"5.1 start sensor lost"}},
        {"back in time: no alarm", high, {{0, 'l'}, {9, 'c'}, {9.5, 'b'}, {30, 'c'}}, {}},
        {"a reading means the sensor is back",
         high,
         {{0, 'l'}, {10.5, 'c'}, {12, 'r', 25}},
         {"10.5 start sensor lost", "12 end sensor lost"}},
        {"losing the link stops a delay running",
         high_delayed,
         {{0, 'r', 31}, {2, 'l'}, {6, 'c'}, {7, 'b'}, {7, 'r', 31}, {11.9, 'c'}, {12, 'c'}},
         {"12 start HIGH 31/30"}},
        {"an alarm outlasts a short loss",
         high,
         {{0, 'r', 31}, {1, 'l'}, {2, 'b'}, {2, 'r', 30.5}, {3, 'r', 29}},
         {"0 start HIGH 31/30", "3 end HIGH 29/30"}},
        {"without a limit nothing is alarmed, not even a lost sensor",
         {none, none, 5.0},
         {{0, 'r', 1000}, {1, 'l'}, {100, 'c'}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new monitor, so no alarm or running delay carries over.
        Script script(c.limits);
        EXPECT_EQ(script.run(c.steps), c.expected);
    }
}

TEST(AlarmMonitor, TellsWhenTimeMustBeCheckedAndWhatIsActive)
{
    Script script({std::nullopt, 30.0, 5.0});
    AlarmMonitor& monitor = script.monitor();
    // With no reading beyond a limit and no lost link, no time is running and there is nothing to
    // wait for.
    EXPECT_EQ(monitor.next_check_us(), std::nullopt);
    script.run({{1, 'r', 31}});
    // Beyond the limit at 1 s plus the 5 s delay; reaching that moment is enough.
    EXPECT_EQ(monitor.next_check_us(), script.at(6));
    script.run({{6, 'c'}});
    EXPECT_TRUE(monitor.active(AlarmKind::High));
    EXPECT_FALSE(monitor.active(AlarmKind::Low));
    EXPECT_EQ(monitor.next_check_us(), std::nullopt);
    script.run({{7, 'l'}});
    // Lost at 7 s with a delay of 5 s. The delay must be exceeded, so the check falls one
    // microsecond after 12 s.
    EXPECT_EQ(monitor.next_check_us(), script.at(12) + 1);
    script.run({{13, 'c'}});
    EXPECT_TRUE(monitor.active(AlarmKind::Lost));
    // Losing the sensor does not end the high alarm; both are active together.
    EXPECT_TRUE(monitor.active(AlarmKind::High));
}

TEST(AlarmMonitor, NewLimitsJudgeTheLastReading)
{
    Script script({std::nullopt, 30.0, std::nullopt});
    script.run({{0, 'r', 31}});
    const auto set = [&script](double at_s, const AlarmLimits& limits) {
        // Moves the clock first, so that the events of set_limits carry the time at_s.
        script.run({{at_s, 'c'}});
        std::vector<std::string> texts;
        for (const AlarmEvent& event : script.monitor().set_limits(limits))
            texts.push_back(event_text(event, script.at(0)));
        return texts;
    };
    // A delay added while the alarm is on neither ends it nor starts it again.
    EXPECT_EQ(set(1, {std::nullopt, 30.0, 3.0}), std::vector<std::string>{});
    // 31 is more than 0.2 below the new limit of 32, so the alarm ends, and its event still names
    // the old limit of 30.
    EXPECT_EQ(set(2, {std::nullopt, 32.0, std::nullopt}), std::vector<std::string>{"2 end HIGH 31/30"});
    // The last reading, 31, is beyond 30.5 and there is no delay, so the alarm starts without a
    // new reading.
    EXPECT_EQ(set(3, {std::nullopt, 30.5, std::nullopt}), std::vector<std::string>{"3 start HIGH 31/30.5"});
    // Lost at 4 s, so at 15 s the 10 s that apply without a delay are over and the lost alarm is
    // on.
    script.run({{4, 'l'}, {15, 'c'}});
    // Taking all limits away ends both alarms, the high one first.
    EXPECT_EQ(set(16, {}), (std::vector<std::string>{"16 end HIGH 31/30.5", "16 end sensor lost"}));
}

// Limits are kept in °C, so the same limit typed in either unit alarms on
// the same readings.
TEST(AlarmMonitor, TheUnitLimitsWereTypedInChangesNothing)
{
    const std::vector<Step> steps = {{0, 'r', -17.9}, {1, 'r', -18.1}, {2, 'r', -17.7}, {3, 'r', 30.1}, {4, 'r', 29}};
    const SettingsTexts in_c{{}, {}, QStringLiteral("-18"), QStringLiteral("30"), {}};
    // These are the same limits: -18 * 1.8 + 32 = -0.4 and 30 * 1.8 + 32 = 86.
    const SettingsTexts in_f{{}, {}, QStringLiteral("-0.4"), QStringLiteral("86"), {}};
    const auto events = [&steps](const SettingsTexts& texts, TemperatureUnit unit) {
        Script script(AlarmLimits::of(*settings_from_texts(texts, unit).settings));
        return script.run(steps);
    };
    const std::vector<std::string> expected = {"1 start LOW -18.1/-18", "2 end LOW -17.7/-18", "3 start HIGH 30.1/30",
                                               "4 end HIGH 29/30"};
    // The readings are in °C in both runs and only the typed limits are converted, so one list of
    // texts serves for both.
    EXPECT_EQ(events(in_c, TemperatureUnit::Celsius), expected);
    EXPECT_EQ(events(in_f, TemperatureUnit::Fahrenheit), expected);
}

}  // namespace
