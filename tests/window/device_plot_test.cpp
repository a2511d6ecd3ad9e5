/*
 * Drives a plot with its store and menu the way a device window would, and checks the axis ranges,
 * the curve, the menu and the theme colours. Readings enter through the store and reach the plot
 * when its frame ticks; wheel events go to the canvas, and menu actions are triggered directly. A
 * manual clock fixes each reading's place on the axis. The setting for the clock time axis passes
 * from one plot to the next through a settings file.
 */
#include "DevicePlot.h"
#include "ManualClock.h"
#include "RecordingFunctions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <qwt_date_scale_draw.h>
#include <qwt_plot.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

namespace {

constexpr std::int64_t start_us = 1'614'945'600'000'000;

// One device window's plot without the window: its store, unit selector and plot.
struct PlotUnderTest {
    explicit PlotUnderTest(QSettings* remembered = nullptr)
        : settings(remembered)
    {
        units.addItems({QStringLiteral("Celcius"), QStringLiteral("Fahrenheit")});
        plot.resize(600, 220);
        plot.show();
        // Set before the timer starts, so that seconds count from start_us: a reading stamped
        // start_us + 200'000 stands at x = 0.2.
        clock.set_us(start_us);
        store.start_timer();
    }

    // Records a reading every 0.2 s, one screen frame each.
    void record(int readings)
    {
        // The clock moves before each save, so the first reading is at 0.2 s and 400 readings end
        // at 80 s. The values cycle through 20 to 26.
        for (int i = 0; i < readings; ++i) {
            clock.advance_us(200'000);
            store.save_data_to_list(QString::number(20 + i % 7), QStringLiteral("100ms"), clock.now_us());
            store.plot_frame().tick();
        }
    }

    std::pair<double, double> range(QwtPlot::Axis axis) const
    {
        return {plot.axisScaleDiv(axis).lowerBound(), plot.axisScaleDiv(axis).upperBound()};
    }

    // Delivered at once, before the call returns, so a temporary event is enough and the result
    // can be checked on the next line.
    void send(QEvent&& event) { QApplication::sendEvent(plot.canvas(), &event); }

    // Members are built in this order and destroyed in reverse. The store needs the selector, plot
    // and clock, and device_plot needs the store and the counter its callback raises, so
    // device_plot stays last.
    QSettings* settings;
    ManualClock clock;
    QComboBox units;
    QwtPlot plot;
    RecordingFunctions store{nullptr, &units, &plot, clock};
    int csv_exports = 0;
    DevicePlot device_plot{&plot, store, units, settings, [this] { ++csv_exports; }};
};

TEST(DevicePlotTest, MenuHoldsExactlyItsEntries)
{
    PlotUnderTest under_test;
    QStringList entries;
    // The list is compared in order, and a separator would add an empty text, so one more or one
    // moved entry fails.
    for (const QAction* action : under_test.device_plot.menu().menu().actions())
        entries << action->text();
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("Follow Live"), QStringLiteral("Clock Time Axis"),
                           QStringLiteral("Export CSV\u2026"), QStringLiteral("Copy Plot Image"),
                           QStringLiteral("Compare Sensors\u2026")}));
    EXPECT_TRUE(under_test.device_plot.menu().clock_time_axis->isCheckable());

    int compare_requests = 0;
    QObject::connect(&under_test.device_plot, &DevicePlot::compare_sensors_requested, [&] { ++compare_requests; });
    under_test.device_plot.menu().compare_sensors->trigger();
    under_test.device_plot.menu().export_csv->trigger();
    EXPECT_EQ(compare_requests, 1);
    EXPECT_EQ(under_test.csv_exports, 1);
}

TEST(DevicePlotTest, ANewReadingLeavesAZoomedViewAloneUntilFollowLive)
{
    PlotUnderTest under_test;
    under_test.record(400);
    const QPoint pointer(300, 100);
    // Four wheel notches of 120 backwards, which zoom out about the pointer and end following.
    under_test.send(QWheelEvent(pointer, pointer, QPoint(), QPoint(0, -480), Qt::NoButton, Qt::NoModifier,
                                Qt::NoScrollPhase, false));
    const auto zoomed_x = under_test.range(QwtPlot::xBottom);
    const auto zoomed_y = under_test.range(QwtPlot::yLeft);
    EXPECT_TRUE(under_test.device_plot.menu().follow_live->isEnabled());

    // Zoomed out, so the new reading lies in view.
    ASSERT_GT(zoomed_x.second, 81.0);
    // 99 lies far above the 20 to 26 recorded so far, so any autoscaling would move the y range.
    // The stamp is one 0.2 s step after the last reading, at 80 s.
    under_test.store.save_data_to_list(QStringLiteral("99"), QStringLiteral("100ms"), start_us + 80'200'000);
    under_test.store.plot_frame().tick();
    EXPECT_EQ(under_test.range(QwtPlot::xBottom), zoomed_x);
    EXPECT_EQ(under_test.range(QwtPlot::yLeft), zoomed_y);
    // The curve is the view's, from every row, not the thinned lists.
    const StretchCurve* curve = under_test.store.data_line();
    EXPECT_EQ(curve->sample(curve->dataSize() - 1), QPointF(80.2, 99.0));

    under_test.device_plot.menu().follow_live->trigger();
    EXPECT_FALSE(under_test.device_plot.menu().follow_live->isEnabled());
    // The same curve object now holds the store's live lists again, one sample for each entry.
    EXPECT_EQ(curve->dataSize(), under_test.store.graph_x_axis_list().size());
    EXPECT_EQ(curve->sample(curve->dataSize() - 1).y(), 99.0);
    EXPECT_GE(under_test.range(QwtPlot::yLeft).second, 99.0);  // autoscaled again
}

TEST(DevicePlotTest, ClockTimeAxisIsRememberedAndADamagedFileIsIgnored)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("caldrix.conf"));
    {
        // The inner scope ends the first plot and then its settings, and QSettings writes out
        // pending changes when destroyed, so the choice is in the file before the second plot
        // opens it.
        QSettings settings(path, QSettings::IniFormat);
        PlotUnderTest first(&settings);
        first.device_plot.menu().clock_time_axis->trigger();
    }
    QSettings settings(path, QSettings::IniFormat);
    PlotUnderTest second(&settings);
    EXPECT_TRUE(second.device_plot.menu().clock_time_axis->isChecked());
    // The scale draw is checked as well as the title, since a new title alone would leave the
    // labels in seconds.
    EXPECT_NE(dynamic_cast<const QwtDateScaleDraw*>(second.plot.axisScaleDraw(QwtPlot::xBottom)), nullptr);
    EXPECT_EQ(second.plot.axisTitle(QwtPlot::xBottom).text(),
              QStringLiteral("<h2 style=\"color:gray;\">Local time</h2>"));
    second.record(3);
    // The live curve stands at the readings' clock time, in milliseconds since the epoch.
    EXPECT_EQ(second.store.data_line()->sample(0).x(), start_us / 1000.0 + 200);

    // Switching back moves the samples already drawn, with no new reading or frame in between.
    second.device_plot.menu().clock_time_axis->trigger();
    EXPECT_EQ(second.store.data_line()->sample(0).x(), 0.2);
    EXPECT_EQ(second.plot.axisTitle(QwtPlot::xBottom).text(),
              QStringLiteral("<h2 style=\"color:gray;\">Seconds since start of recording</h2>"));

    // A QVariant holding the text maybe converts to true, yet the axis must stay off. The second
    // text holds a zero byte, so its length of 9 is given; otherwise it would end after two bytes.
    for (const QByteArray& damaged :
         {QByteArray("[plot]\nclock_time_axis=maybe\n"), QByteArray("\xff\xfe\0[[[\n=\n", 9)}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        QSettings reread(path, QSettings::IniFormat);
        PlotUnderTest third(&reread);
        EXPECT_FALSE(third.device_plot.menu().clock_time_axis->isChecked());
    }
}

TEST(DevicePlotTest, PlotColoursFollowTheTheme)
{
    PlotUnderTest under_test;
    const auto axis_text = [&] { return under_test.plot.axisWidget(QwtPlot::yLeft)->palette().color(QPalette::Text); };
    EXPECT_EQ(under_test.plot.canvasBackground().color(), QColor(Qt::white));  // the default palette
    EXPECT_EQ(axis_text(), QColor(Qt::black));

    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    under_test.store.plot_view().apply_theme(dark);
    EXPECT_EQ(under_test.plot.canvasBackground().color(), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(axis_text(), QColor(0xee, 0xee, 0xee));
    // The dark palette sets only Base and Text, so this colour was taken from Text. Qwt draws tick
    // labels with Text and the ticks and backbone with WindowText, so the axes need both.
    EXPECT_EQ(under_test.plot.axisWidget(QwtPlot::xBottom)->palette().color(QPalette::WindowText),
              QColor(0xee, 0xee, 0xee));
}

}  // namespace
