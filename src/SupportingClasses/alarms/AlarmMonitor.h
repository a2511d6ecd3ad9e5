#pragma once

#include "AlarmEvent.h"
#include "Platform.h"
#include "SensorSettings.h"

#include <cstdint>
#include <optional>
#include <vector>

// How far a reading must come back inside a limit to end its alarm, so a
// reading that flickers around the limit gives one alarm.
constexpr double alarm_hysteresis_c = 0.2;
// How long a sensor may be gone before it is alarmed on, when no delay is set.
constexpr double lost_sensor_delay_s = 10;

// Limits in °C, so the unit a window shows changes nothing here. A delay is
// how long a reading must stay beyond a limit before it alarms, and how long
// a sensor may be gone; a sensor without a limit is never alarmed on.
struct AlarmLimits {
    std::optional<double> low_c;
    std::optional<double> high_c;
    std::optional<double> delay_s;

    static AlarmLimits of(const SensorSettings& settings);
};

// One sensor's alarms, driven by its calibrated readings (stamped when they
// arrived), the link going and coming back, and check() when time has passed
// without either (at next_check_us()). Each call returns the alarms that
// started or ended, in order. A reading that is no number changes nothing.
class AlarmMonitor {
public:
    AlarmMonitor(const Clock& clock, const AlarmLimits& limits);

    // Alarms of a limit that moved or went end; the last reading is then
    // judged against the new limits.
    std::vector<AlarmEvent> set_limits(const AlarmLimits& limits);
    std::vector<AlarmEvent> reading(double celsius, std::int64_t time_us);
    std::vector<AlarmEvent> link_lost();
    std::vector<AlarmEvent> link_back();
    std::vector<AlarmEvent> check();

    // When check() would next start an alarm (a delay running out, a sensor
    // gone too long); none while nothing waits.
    std::optional<std::int64_t> next_check_us() const;
    bool active(AlarmKind kind) const;

private:
    struct LimitWatch {
        AlarmKind kind;
        std::optional<double> limit_c;
        std::optional<std::int64_t> beyond_since_us;  // the reading has been beyond the limit since then
        bool active = false;

        bool beyond(double celsius) const;
        bool back_inside(double celsius) const;
    };

    void judge(LimitWatch& watch, double celsius, std::int64_t time_us, std::vector<AlarmEvent>& events) const;
    void start_when_due(LimitWatch& watch, std::int64_t now_us, std::vector<AlarmEvent>& events) const;
    std::int64_t delay_us() const;
    std::int64_t lost_delay_us() const;

    const Clock& clock_;
    AlarmLimits limits_;
    LimitWatch low_{AlarmKind::Low, std::nullopt, std::nullopt};
    LimitWatch high_{AlarmKind::High, std::nullopt, std::nullopt};
    std::optional<double> last_reading_c_;
    std::optional<std::int64_t> lost_since_us_;
    bool lost_active_ = false;
};
