#pragma once

#include "LocalOffsets.h"

#include <qwt_date_scale_engine.h>

// Qwt's local-time division of the clock-time axis, as QwtDateScaleEngine in
// Qt::LocalTime makes it, but in the zone's fixed offset when that offset
// holds from a day before the range to a day after it (LocalOffsets, asked
// once a quarter hour): Qwt otherwise asks the C library, which reads the
// zone file each time, for each of the dozens of dates a division aligns and
// steps through, at every drawing of a following compare window. Ranges
// longer than a day, or near a change of offset, are divided in local time.
class ClockScaleEngine final : public QwtDateScaleEngine {
public:
    ClockScaleEngine();

    void autoScale(int max_num_steps, double& x1, double& x2, double& step_size) const override;
    QwtScaleDiv divideScale(double x1, double x2, int max_major_steps, int max_minor_steps,
                            double step_size = 0.0) const override;

private:
    // Qwt's engine reads its zone from its settings, so a const division sets them.
    void take_zone_for(double x1, double x2) const;

    // The range's two sides move separately (a following plot keeps its start).
    mutable LocalOffsets before_offsets_;
    mutable LocalOffsets after_offsets_;
};
