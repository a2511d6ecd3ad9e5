#pragma once

#include "LocalOffsets.h"

#include <QList>
#include <qwt_date_scale_draw.h>

// The clock-time axis's labels in local time, as QwtDateScaleDraw in
// Qt::LocalTime writes them, but with the zone's offset asked once a quarter
// hour (LocalOffsets) rather than of the C library for every conversion,
// which reads the zone file each time: Qwt converts every major tick for
// every label it sizes or draws, so a following plot's axis made the zone
// lookups a tenth of the GUI thread's time.
class ClockScaleDraw final : public QwtDateScaleDraw {
public:
    ClockScaleDraw();

    QwtText label(double value) const override;

protected:
    QwtDate::IntervalType intervalType(const QwtScaleDiv& scale_div) const override;

private:
    QDateTime local_date_time(double value) const;

    mutable LocalOffsets offsets_;
    // The interval type of the last major ticks asked about.
    mutable QList<double> typed_ticks_;
    mutable QwtDate::IntervalType ticks_type_ = QwtDate::Year;
};
