/*
 * Both overrides first pick the zone for the range at hand and then let Qwt's engine divide it,
 * since the engine reads the zone from its own settings. Each call picks afresh, so nothing
 * depends on the range divided before.
 */
#include "ClockScaleEngine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double day_ms = 86'400'000.0;

std::int64_t seconds_of(double ms)
{
    return static_cast<std::int64_t>(std::floor(ms / 1000.0));
}

}  // namespace

ClockScaleEngine::ClockScaleEngine()
    : QwtDateScaleEngine(Qt::LocalTime)
{
}

void ClockScaleEngine::take_zone_for(double x1, double x2) const
{
    auto& engine = const_cast<ClockScaleEngine&>(*this);
    const double low = std::min(x1, x2);
    const double high = std::max(x1, x2);
    // A day either side covers the division's alignment of its first and
    // last dates; no zone changes its offset twice within three days.
    if (std::isfinite(low) && std::isfinite(high) && high - low <= day_ms) {
        const int offset = before_offsets_.at(seconds_of(low - day_ms));
        // Equal offsets at both ends mean one offset holds throughout: for a range within 5 June,
        // the ends looked up lie on 4 and 6 June.
        if (after_offsets_.at(seconds_of(high + day_ms)) == offset) {
            engine.setTimeSpec(Qt::OffsetFromUTC);
            engine.setUtcOffset(offset);
            return;
        }
    }
    // An earlier call may have left a fixed offset set.
    engine.setTimeSpec(Qt::LocalTime);
}

void ClockScaleEngine::autoScale(int max_num_steps, double& x1, double& x2, double& step_size) const
{
    take_zone_for(x1, x2);
    QwtDateScaleEngine::autoScale(max_num_steps, x1, x2, step_size);
}

QwtScaleDiv ClockScaleEngine::divideScale(double x1, double x2, int max_major_steps, int max_minor_steps,
                                          double step_size) const
{
    take_zone_for(x1, x2);
    return QwtDateScaleEngine::divideScale(x1, x2, max_major_steps, max_minor_steps, step_size);
}
