/*
 * Looks up local UTC offsets through Qt, remembering the last quarter hour asked for.
 */
#include "LocalOffsets.h"

#include <QDateTime>

namespace {

int asked(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
}

}  // namespace

int LocalOffsets::at(std::int64_t seconds)
{
    constexpr std::int64_t quarter_hour = 900;
    // Rounds down before the epoch too: second -1 gives quarter -1 (seconds -900 to -1), not 0.
    const std::int64_t quarter = seconds / quarter_hour - (seconds % quarter_hour < 0 ? 1 : 0);
    if (quarter != quarter_) {
        quarter_ = quarter;
        offset_ = asked(quarter * quarter_hour);
        uniform_ = asked(quarter * quarter_hour + quarter_hour - 1) == offset_;
    }
    return uniform_ ? offset_ : asked(seconds);
}
