#pragma once

#include "RecordingFunctions.h"

#include <QComboBox>
#include <QStringList>
#include <cstdint>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

// A shown plot recording a slowly drifting sensor at the "100ms" interval,
// one reading every 0.2 s of a clock moved by hand, so a screen frame (which
// redraws the curve) passes between any two.
class SteadyRecording {
public:
    SteadyRecording()
    {
        units.addItems({QStringLiteral("Celcius"), QStringLiteral("Fahrenheit")});
        for (int i = 0; i < 64; ++i)
            texts.append(QString::number(21.0 + (i < 32 ? i : 64 - i) * 0.03, 'f', 2) + QLatin1Char('\r'));
        plot.resize(632, 300);
        plot.show();
        clock.now = 1'614'945'600'000'000;
        store.start_timer();
    }

    void record_next()
    {
        clock.now += 200'000;
        store.save_data_to_list(texts[static_cast<int>(++readings % 64)], QStringLiteral("100ms"), clock.now);
        store.plot_frame().tick();
    }

    class HandClock final : public Clock {
    public:
        std::int64_t now_us() const override { return now; }
        std::int64_t monotonic_us() const override { return now; }
        std::int64_t now = 0;
    };

    QComboBox units;
    QwtPlot plot;
    HandClock clock;
    RecordingFunctions store{nullptr, &units, &plot, clock};
    QStringList texts;
    std::int64_t readings = 0;
};
