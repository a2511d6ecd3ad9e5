/*
 * Runs the compare window against the real chooser and device windows, with sensors played by
 * ptys. The fixture opens a window for each of three sensors; a test then starts recordings, hands
 * in readings while it moves the clock, and ticks the compare window's frame, since new rows reach
 * the curves only there. What it checks are the curves, their legend texts and colours, and the
 * time axis. Deferred deletions are sent by hand where a test needs a closed window to be really
 * gone.
 */
#include "AppFixture.h"
#include "ClockCurve.h"
#include "CompareColours.h"
#include "CompareSensors.h"
#include "LoadMainWindow.h"
#include "PlotMenu.h"
#include "PlotNavigation.h"
#include "RecordingFunctions.h"
#include "SensorSettings.h"
#include "StretchCurve.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <qwt_plot.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>
#include <sstream>

namespace {

// The compare window over real device windows reading pty sensors; readings
// are handed straight to the windows and the clock moved by hand.
class CompareWindowTest : public AppFixture {
protected:
    // The order counts: the stored name and the settings are in place before the chooser starts,
    // and the sensors are plugged in before it looks for devices. Opening C1, C2 and C3 in turn
    // gives the legend order and the colours 0, 1 and 2 that the tests expect.
    void SetUp() override
    {
        // C2 has a name; the others are as before names came.
        settings_file = open_sensor_settings(config.filePath(QStringLiteral("caldrix.conf")));
        store = std::make_unique<SensorSettingsStore>(*settings_file, warnings);
        ASSERT_TRUE(
            store->write(sensor_key(QString(), QStringLiteral("C2")),
                         {QStringLiteral("Fridge <2>"), std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
        // Only the address is passed on; the fixture's store keeps the object.
        sensor_settings = store.get();
        for (const QString& serial : {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")})
            plug_sensor(serial);
        start_chooser();
        chooser->check_for_device_changes();
        for (const QString& serial : {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")})
            open_window(serial);
    }

    // The item text depends on the port as well as the serial number, so the serial is tried with
    // each plugged sensor until an item matches. Asking for an index above 0 rules out both the -1
    // of a failed search and the heading at the top of the list. Without a match the test fails
    // and the caller gets nullptr.
    DeviceWindow* open_window(const QString& serial)
    {
        // A named sensor's item ends in its name.
        for (const auto& sensor : sensors)
            if (const int index = chooser->devices_combo_box->findText(item_for(*sensor, serial), Qt::MatchStartsWith);
                index > 0) {
                pick(chooser->devices_combo_box->itemText(index));
                return window_for(sensor->slave_path());
            }
        ADD_FAILURE() << "no sensor " << serial.toStdString();
        return nullptr;
    }

    // Searches the windows the chooser has open now; nullptr when none has this serial number.
    DeviceWindow* window_of(const QString& serial) const
    {
        for (const ActiveDevice& record : chooser->active_devices_dictionary_list)
            if (record.instance->serial_number == serial)
                return record.instance;
        return nullptr;
    }

    // Each window records a reading 0.2 s apart, in turn.
    void readings(const std::vector<DeviceWindow*>& windows, int count)
    {
        // The clock moves once per round, so all windows of a round share one time. Five rounds
        // give each window 20 to 24 degrees, with 0.8 s between its first and last row. Every call
        // starts again at 20.
        for (int i = 0; i < count; ++i) {
            clock.advance_us(200'000);
            for (DeviceWindow* window : windows)
                window->update_gui_with_latest_data(QString::number(20 + i), clock.monotonic_us());
        }
    }

    // Goes through the menu action as a user would, then runs one frame so that the curves are
    // filled without waiting for a timer. Gives nullptr if no window came up, which callers check.
    CompareSensors* open_compare()
    {
        chooser->window->findChild<QAction*>(QStringLiteral("action_compare_sensors"))->trigger();
        CompareSensors* compare = chooser->compare_sensors;
        if (compare)
            compare->frame().tick();
        return compare;
    }

    // The legend's texts, in order, joined by " | ".
    static QString legend(const CompareSensors& compare)
    {
        QStringList texts;
        for (const StretchCurve* curve : compare.curves())
            texts << curve->title().text();
        return texts.join(QStringLiteral(" | "));
    }

    // Members go in reverse order: the store first, then the settings and the warning stream it
    // was built on, and this directory last. QSettings may still write its file when it is
    // destroyed, so the directory has to outlive it.
    QTemporaryDir config;
    std::ostringstream warnings;
    std::unique_ptr<QSettings> settings_file;
    std::unique_ptr<SensorSettingsStore> store;

    // Same order as legend, so a colour and a text at one position belong to the same curve.
    static std::vector<QColor> colours(const CompareSensors& compare)
    {
        std::vector<QColor> shown;
        for (const StretchCurve* curve : compare.curves())
            shown.push_back(curve->pen().color());
        return shown;
    }
};

TEST_F(CompareWindowTest, OneCurvePerWindowFromItsRecordingOnTheClockAxis)
{
    DeviceWindow* c1 = window_of(QStringLiteral("C1"));
    DeviceWindow* c2 = window_of(QStringLiteral("C2"));
    c1->begin_recording_button->click();
    c2->begin_recording_button->click();
    readings({c1, c2}, 5);
    // C1 now has 8 rows and C2 has 5, while C3 never records; each curve must therefore show its
    // own window's count.
    readings({c1}, 3);

    CompareSensors* compare = open_compare();
    ASSERT_NE(compare, nullptr);
    EXPECT_TRUE(compare->isVisible());
    EXPECT_EQ(legend(*compare), QStringLiteral("C1 | Fridge <2> \u2014 C2 | C3 (no recording)"));
    EXPECT_EQ(colours(*compare), (std::vector<QColor>{compare_colour(0), compare_colour(1), compare_colour(2)}));

    const std::vector<const StretchCurve*> curves = compare->curves();
    const RecordedRows& c1_rows = c1->recording_functions->current_recorded_data_list();
    // Fatal because the loop below reads samples by index.
    ASSERT_EQ(curves[0]->dataSize(), 8u);
    EXPECT_EQ(curves[1]->dataSize(), 5u);
    EXPECT_EQ(curves[2]->dataSize(), 0u);
    for (std::size_t i = 0; i < c1_rows.size(); ++i) {
        // The axis counts in milliseconds, so the tolerance is one microsecond.
        EXPECT_NEAR(curves[0]->sample(i).x(), clock_ms(c1_rows[i].time_us()), 1e-3);
        EXPECT_EQ(curves[0]->sample(i).y(), c1_rows[i].celsius());
    }
    // Following: the axis spans every recording.
    const QwtInterval shown = compare->ui.compare_plot->axisInterval(QwtPlot::xBottom);
    EXPECT_DOUBLE_EQ(shown.minValue(), clock_ms(c1_rows.front().time_us()));
    // C1's last row is 0.6 s later than C2's, so the axis must end with the longest recording.
    EXPECT_DOUBLE_EQ(shown.maxValue(), clock_ms(c1_rows.back().time_us()));

    // A second call raises the same window, from the menu or a device plot's menu.
    EXPECT_EQ(open_compare(), compare);
    // Hidden first, so that the menu has to show the window again and not merely find it visible.
    compare->hide();
    c2->plot().menu().compare_sensors->trigger();
    EXPECT_EQ(chooser->compare_sensors, compare);
    EXPECT_TRUE(compare->isVisible());

    // Unit and new rows arrive at the next frame only.
    compare->ui.temperature_unit_selection->setCurrentIndex(1);
    readings({c2}, 1);
    EXPECT_EQ(curves[1]->dataSize(), 5u);
    compare->frame().tick();
    EXPECT_EQ(curves[1]->dataSize(), 6u);
    // The first reading was 20 °C, so this sample must now stand at 68: a change of unit converts
    // the rows already drawn, not just the new one.
    EXPECT_DOUBLE_EQ(curves[1]->sample(0).y(), c2->recording_functions->current_recorded_data_list()[0].fahrenheit());
    // The newest row is C2's this time, and the end of the axis moves on to it.
    EXPECT_DOUBLE_EQ(compare->ui.compare_plot->axisInterval(QwtPlot::xBottom).maxValue(), clock_ms(clock.now_us()));
}

TEST_F(CompareWindowTest, WindowsClosingAndOpeningTakeTheirCurvesAlong)
{
    CompareSensors* compare = open_compare();
    ASSERT_NE(compare, nullptr);
    window_of(QStringLiteral("C1"))->device_window->close();
    compare->frame().tick();
    EXPECT_EQ(legend(*compare), QStringLiteral("Fridge <2> \u2014 C2 (no recording) | C3 (no recording)"));
    // Colours stay with their windows: C2 and C3 move up to the first two places but keep colours
    // 1 and 2.
    EXPECT_EQ(colours(*compare), (std::vector<QColor>{compare_colour(1), compare_colour(2)}));

    // The closed window goes; the compare window holds nothing of it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Comes after the deferred deletion on purpose: a pointer to the closed window still held here
    // would be followed into freed memory by this frame.
    compare->frame().tick();

    // Reopened, it takes the freed colour.
    DeviceWindow* reopened = open_window(QStringLiteral("C1"));
    ASSERT_NE(reopened, nullptr);
    reopened->begin_recording_button->click();
    readings({reopened}, 2);
    compare->frame().tick();
    EXPECT_EQ(legend(*compare), QStringLiteral("Fridge <2> \u2014 C2 (no recording) | C3 (no recording) | C1"));
    // The curve is last in the legend yet has the first colour, so a colour depends on which one
    // is free and not on the position.
    EXPECT_EQ(colours(*compare).back(), compare_colour(0));
    EXPECT_EQ(compare->curves().back()->dataSize(), 2u);

    // Clearing a recording empties its curve.
    reopened->clear_recorded_data();
    compare->frame().tick();
    EXPECT_EQ(compare->curves().back()->dataSize(), 0u);
    EXPECT_TRUE(legend(*compare).endsWith(QStringLiteral("C1 (no recording)")));
}

TEST_F(CompareWindowTest, AZoomedViewStaysWhereItIsUntilADoubleClick)
{
    DeviceWindow* c1 = window_of(QStringLiteral("C1"));
    DeviceWindow* c2 = window_of(QStringLiteral("C2"));
    c1->begin_recording_button->click();
    c2->begin_recording_button->click();
    readings({c1, c2}, 50);
    CompareSensors* compare = open_compare();
    ASSERT_NE(compare, nullptr);
    compare->resize(900, 520);
    QwtPlot* plot = compare->ui.compare_plot;
    // Brings scales and canvas into step with the new size before the canvas middle is taken as
    // the place for the mouse events.
    plot->replot();
    ASSERT_TRUE(compare->navigation().following());
    QWidget* canvas = plot->canvas();
    const QPoint middle = canvas->rect().center();

    // An angle of 120 is one notch of an ordinary wheel, turned away from the user.
    QWheelEvent zoom_in(middle, canvas->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &zoom_in);
    EXPECT_FALSE(compare->navigation().following());
    const QwtInterval zoomed = plot->axisInterval(QwtPlot::xBottom);
    EXPECT_LT(zoomed.width(), clock_ms(clock.now_us()) - clock_ms(clock.now_us() - 50 * 200'000));

    // New rows leave the view alone; the curves hold the rows on view.
    readings({c1, c2}, 5);
    compare->frame().tick();
    EXPECT_EQ(plot->axisInterval(QwtPlot::xBottom), zoomed);
    // 55 rows are recorded by now, so fewer than 50 samples means that rows outside the view were
    // left out.
    EXPECT_LT(compare->curves()[0]->dataSize(), 50u);
    EXPECT_GT(compare->curves()[0]->dataSize(), 0u);

    QMouseEvent twice(QEvent::MouseButtonDblClick, middle, canvas->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(canvas, &twice);
    // No frame is ticked after the double click, so axis and curves must return to the whole
    // recording, 50 + 5 rows, while the event is handled.
    EXPECT_TRUE(compare->navigation().following());
    EXPECT_DOUBLE_EQ(plot->axisInterval(QwtPlot::xBottom).maxValue(), clock_ms(clock.now_us()));
    EXPECT_EQ(compare->curves()[0]->dataSize(), 55u);
}

TEST_F(CompareWindowTest, ClosingTheCompareWindowEndsItAndAnotherCanOpen)
{
    // A QPointer becomes null when its object is deleted, which tells a deleted window from one
    // that is merely hidden.
    QPointer<CompareSensors> compare = open_compare();
    ASSERT_TRUE(compare);
    compare->close();
    // No event loop is running at this point, so the deletion requested by closing has to be sent
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(compare);
    // Windows keep recording without it.
    DeviceWindow* c1 = window_of(QStringLiteral("C1"));
    c1->begin_recording_button->click();
    readings({c1}, 2);
    CompareSensors* again = open_compare();
    ASSERT_NE(again, nullptr);
    // The new window shows both rows recorded while no compare window was open, so it reads the
    // recording and does not depend on having watched it.
    EXPECT_EQ(again->curves().front()->dataSize(), 2u);
}

TEST_F(CompareWindowTest, TheCanvasFollowsADarkPalette)
{
    CompareSensors* compare = open_compare();
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->ui.compare_plot->canvasBackground().color(), compare->palette().color(QPalette::Base));
    QPalette dark = compare->palette();
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    // Qt delivers the palette change within this call, so the checks below need no frame.
    compare->setPalette(dark);
    EXPECT_EQ(compare->ui.compare_plot->canvasBackground().color(), QColor(0x2a, 0x2a, 0x2a));
    EXPECT_EQ(compare->ui.compare_plot->axisWidget(QwtPlot::xBottom)->palette().color(QPalette::WindowText),
              QColor(Qt::white));
}

}  // namespace
