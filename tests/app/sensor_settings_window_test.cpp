/*
 * Drives real sensor windows through the chooser and the settings dialog, and checks what a
 * sensor's stored settings change: names, calibration offset and high-limit alarm. Settings go
 * into a store under the sensor's serial number, usually before its window is opened; raw readings
 * are then fed in on a hand-advanced clock, and the labels, plot items, recorded rows and journal
 * are compared with worked values. A second fixture adds a private session bus, so that desktop
 * notifications can be counted, or left without a service to receive them.
 */
#include "AppFixture.h"
#include "DesktopNotifier.h"
#include "JournalBytes.h"
#include "PrivateSessionBus.h"
#include "RecordingFunctions.h"
#include "SensorSettings.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_zoneitem.h>
#include <sstream>

namespace {

// Windows of sensors with settings kept in a settings file of the test's own.
class SensorSettingsWindowTest : public AppFixture {
protected:
    // The inherited pointers only borrow the settings file and the store; the unique_ptrs below
    // own them. This must run before a sensor is opened or keep() is called, since keep() writes
    // through the store.
    void SetUp() override
    {
        settings_file = open_sensor_settings(config.filePath(QStringLiteral("caldrix.conf")));
        store = std::make_unique<SensorSettingsStore>(*settings_file, warnings);
        kept_settings = settings_file.get();
        sensor_settings = store.get();
    }

    // A failed write ends only this helper, because ASSERT_TRUE returns from the function it
    // stands in; the test goes on, with the failure recorded.
    void keep(const QString& serial, const SensorSettings& values)
    {
        ASSERT_TRUE(store->write(sensor_key(QString(), serial), values));
    }

    // Feeds raw sensor text as if it arrived the given number of seconds after the previous
    // reading; 1.0 moves the clock by 1,000,000 microseconds. The clock has to move first, because
    // the reading is stamped with its new time. The frame is ticked by hand so that callers can
    // check the display straight away.
    void reading_after(DeviceWindow* window, double seconds, const QString& text)
    {
        clock.advance_us(static_cast<std::int64_t>(seconds * 1e6));
        window->update_gui_with_latest_data(text, clock.monotonic_us());
        window->display_frame.tick();
    }

    // Looks a label up by its Qt object name. The result is null if no such label exists, and the
    // callers dereference it unchecked, so the names here must match those set in the window.
    static QLabel* label(DeviceWindow* window, const char* name)
    {
        return window->device_window->findChild<QLabel*>(QString::fromLatin1(name));
    }

    // Where the plot draws the high limit, if it does.
    static std::optional<double> high_limit_line(DeviceWindow* window)
    {
        // A marker that exists but is hidden counts as no line. Filtering by Rtti_PlotMarker is
        // what makes the static_cast valid.
        for (QwtPlotItem* item : window->graph->itemList(QwtPlotItem::Rtti_PlotMarker))
            if (item->isVisible() && item->title().text() == QStringLiteral("HIGH"))
                return static_cast<QwtPlotMarker*>(item)->yValue();
        return std::nullopt;
    }

    // The plot's shaded alarms: each zone's title and its interval on the time axis.
    static std::vector<std::pair<QString, QwtInterval>> alarm_zones(DeviceWindow* window)
    {
        std::vector<std::pair<QString, QwtInterval>> zones;
        for (QwtPlotItem* item : window->graph->itemList(QwtPlotItem::Rtti_PlotZone))
            zones.emplace_back(item->title().text(), static_cast<QwtPlotZoneItem*>(item)->interval());
        return zones;
    }

    // Accepts a range of strong reds rather than one exact shade: pure red (255, 0, 0) passes,
    // while black fails on its red part and white on its green and blue.
    static bool in_alarm_colour(DeviceWindow* window)
    {
        const QColor shown = window->temperature_display->palette().color(QPalette::WindowText);
        return shown.red() > 150 && shown.green() < 50 && shown.blue() < 50;
    }

    // Members are destroyed in reverse order, so the store goes before the settings file and the
    // warnings stream it refers to, and the directory holding the file goes last.
    QTemporaryDir config;
    std::ostringstream warnings;
    std::unique_ptr<QSettings> settings_file;
    std::unique_ptr<SensorSettingsStore> store;
};

// The name follows the usual text in the list but precedes it in the title. The angle brackets in
// the name check that it appears literally in both places.
TEST_F(SensorSettingsWindowTest, ANamedSensorIsNamedInTheListAndItsTitleOthersAreAsBefore)
{
    keep(QStringLiteral("N1"), {QStringLiteral("Oven <2>"), std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    PtySensor& named = plug_sensor(QStringLiteral("N1"));
    PtySensor& unnamed = plug_sensor(QStringLiteral("N2"));
    start_chooser();
    chooser->check_for_device_changes();
    const QString named_item = item_for(named, QStringLiteral("N1")) + QStringLiteral(" \u2014 Oven <2>");
    EXPECT_TRUE(list_items().contains(named_item)) << list_items().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(list_items().contains(item_for(unnamed, QStringLiteral("N2"))));

    pick(named_item);
    pick(item_for(unnamed, QStringLiteral("N2")));
    const DeviceWindow* named_window = window_for(named.slave_path());
    const DeviceWindow* unnamed_window = window_for(unnamed.slave_path());
    ASSERT_TRUE(named_window && unnamed_window);
    EXPECT_EQ(named_window->device_window->windowTitle(),
              QStringLiteral("Oven <2> \u2014 ") + named.slave_path() + QStringLiteral(", Serial Number: N1"));
    EXPECT_EQ(unnamed_window->device_window->windowTitle(),
              unnamed.slave_path() + QStringLiteral(", Serial Number: N2"));
}

// The offset corrects a reading once, before the display, the recording, the
// journal and the alarm see it: raw 20.0 is 21.5 everywhere and above a
// high limit of 21; raw 19.0 (20.5) is back inside it.
TEST_F(SensorSettingsWindowTest, CalibrationIsAppliedOnceToEverythingThatTakesAReading)
{
    // The second value is the offset and the fourth the high limit, both in Celsius.
    keep(QStringLiteral("C1"), {std::nullopt, 1.5, std::nullopt, 21.0, std::nullopt});
    DeviceWindow* window = open_lone_sensor(QStringLiteral("C1"));
    ASSERT_NE(window, nullptr);
    // isVisibleTo() asks whether the label would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(label(window, "calibrated_label")->isVisibleTo(window->device_window.get()));

    // Recording starts before the reading, so that this one reading yields exactly one row, both
    // in memory and in the journal.
    window->begin_recording_button->click();
    reading_after(window, 1.0, QStringLiteral("20.0"));
    EXPECT_EQ(window->temperature_display->text(), QStringLiteral("21.50 \u00b0C"));
    const RecordedRows& rows = window->recording_functions->current_recorded_data_list();
    ASSERT_EQ(rows.size(), 1u);
    // Exact comparison is sound because 20.0, 1.5 and 21.5 all have exact binary forms. An offset
    // applied twice would give 23.0.
    EXPECT_EQ(rows[0].celsius(), 21.5);
    // The recording has not been stopped at this point, so the row must already be readable from
    // the journal file while recording continues.
    const QStringList journal_files = QDir(journal_folder()).entryList(QDir::Files);
    ASSERT_EQ(journal_files.size(), 1);
    QFile file(QDir(journal_folder()).filePath(journal_files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto contents = read_journal_bytes(file.readAll());
    ASSERT_TRUE(contents && contents->rows.size() == 1u);
    EXPECT_EQ(contents->rows[0].celsius(), 21.5);

    EXPECT_EQ(label(window, "alarm_label")->text(), QStringLiteral("HIGH"));
    EXPECT_TRUE(in_alarm_colour(window));
    // This also catches a doubled offset in the alarm: 19.0 + 1.5 is 20.5, inside the limit, but
    // 19.0 + 3.0 would be 22.0 and keep the alarm on.
    reading_after(window, 1.0, QStringLiteral("19.0"));
    EXPECT_FALSE(label(window, "alarm_label")->isVisibleTo(window->device_window.get()));
    EXPECT_FALSE(in_alarm_colour(window));
}

// The counterpart of the calibration test: the same raw 20.0 must come through unchanged, with
// neither the calibration nor the alarm label showing.
TEST_F(SensorSettingsWindowTest, WithoutSettingsNothingIsCorrectedOrMarked)
{
    DeviceWindow* window = open_lone_sensor(QStringLiteral("C2"));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(label(window, "calibrated_label")->isVisibleTo(window->device_window.get()));
    reading_after(window, 1.0, QStringLiteral("20.0"));
    EXPECT_EQ(window->temperature_display->text(), QStringLiteral("20.00 \u00b0C"));
    EXPECT_FALSE(label(window, "alarm_label")->isVisibleTo(window->device_window.get()));
}

// Accepted settings are kept under the sensor's serial number and take
// effect at once, typed in the window's unit.
TEST_F(SensorSettingsWindowTest, TheSettingsDialogKeepsAndAppliesWhatIsAccepted)
{
    DeviceWindow* window = open_lone_sensor(QStringLiteral("D1"));
    ASSERT_NE(window, nullptr);
    // Index 1 is Fahrenheit and index 0 Celsius. The unit is switched before the dialog opens, so
    // the numbers typed below are Fahrenheit.
    window->temperature_unit_selection->setCurrentIndex(1);
    // The responder must exist before the click, since the dialog is modal and this callback is
    // what fills it in and accepts it.
    ModalResponder answer([](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("name_line_edit"))->setText(QStringLiteral("Bath"));
        dialog->findChild<QLineEdit*>(QStringLiteral("offset_line_edit"))->setText(QStringLiteral("1.8"));
        dialog->findChild<QLineEdit*>(QStringLiteral("high_limit_line_edit"))->setText(QStringLiteral("212"));
        dialog->accept();
    });
    window->sensor_settings_button->click();
    ASSERT_EQ(answer.seen, 1);

    const SensorSettings kept = store->read(sensor_key(QString(), QStringLiteral("D1")));
    EXPECT_EQ(kept.name, QStringLiteral("Bath"));
    ASSERT_TRUE(kept.offset_c && kept.alarm_high_c);
    // The offset is a temperature difference, so it is only scaled: 1.8 * 5/9 = 1.0. The limit is
    // a temperature and also loses the 32: (212 - 32) * 5/9 = 100. The tolerance allows for
    // rounding in the conversion.
    EXPECT_NEAR(*kept.offset_c, 1.0, 1e-9);
    EXPECT_NEAR(*kept.alarm_high_c, 100.0, 1e-9);
    EXPECT_TRUE(window->device_window->windowTitle().startsWith(QStringLiteral("Bath \u2014 ")));
    EXPECT_TRUE(label(window, "calibrated_label")->isVisibleTo(window->device_window.get()));
    // Raw 99.5 lies below the limit of 100 and only the new offset lifts it above: 100.5 Celsius,
    // which is 212.9 Fahrenheit. The alarm therefore shows that both accepted values are in use
    // without reopening the window.
    reading_after(window, 1.0, QStringLiteral("99.5"));
    EXPECT_EQ(window->temperature_display->text(), QStringLiteral("212.90 \u00b0F"));
    EXPECT_EQ(label(window, "alarm_label")->text(), QStringLiteral("HIGH"));
    EXPECT_EQ(high_limit_line(window), 212.0);
    // Changing the unit must move the limit line by itself; no new reading arrives in between.
    window->temperature_unit_selection->setCurrentIndex(0);
    EXPECT_EQ(high_limit_line(window), 100.0);
}

TEST_F(SensorSettingsWindowTest, AnAlarmDuringARecordingIsShadedFromItsStartToItsEndOnThePlotsTimeAxis)
{
    keep(QStringLiteral("Z1"), {std::nullopt, std::nullopt, std::nullopt, 30.0, std::nullopt});
    DeviceWindow* window = open_lone_sensor(QStringLiteral("Z1"));
    ASSERT_NE(window, nullptr);
    // Without a recording the plot shows none.
    reading_after(window, 1.0, QStringLiteral("31.0"));
    reading_after(window, 1.0, QStringLiteral("20.0"));
    EXPECT_TRUE(alarm_zones(window).empty());

    // Readings come a second apart, well over the 100 ms interval, so each of them is due for a
    // row.
    window->recording_interval_combo->setCurrentText(QStringLiteral("100ms"));
    window->begin_recording_button->click();
    ASSERT_TRUE(window->record_active);
    // Wall-clock start in milliseconds, taken before the clock is advanced again, so it matches
    // second 0 of the recording.
    const double start_ms = static_cast<double>(clock.now_us()) / 1000;
    for (const char* text : {"29.0", "31.0", "31.5"})
        reading_after(window, 1.0, QString::fromLatin1(text));
    // Lasting: from its start to the newest row.
    using Zones = std::vector<std::pair<QString, QwtInterval>>;
    // The rows fall at seconds 1, 2 and 3 of the recording. The first above 30 is 31.0 at second
    // 2, and the newest is 31.5 at second 3.
    EXPECT_EQ(alarm_zones(window), (Zones{{QStringLiteral("HIGH"), QwtInterval(2.0, 3.0)}}));
    reading_after(window, 1.0, QStringLiteral("29.5"));
    reading_after(window, 1.0, QStringLiteral("29.0"));
    // The zone closes at second 4, with the 29.5 row; the 29.0 row at second 5 must not lengthen
    // it.
    EXPECT_EQ(alarm_zones(window), (Zones{{QStringLiteral("HIGH"), QwtInterval(2.0, 4.0)}}));

    // Switching the axis to clock time must convert the zones already drawn: seconds 2 and 4
    // become the start plus 2000 and 4000 ms.
    window->plot().set_clock_time(true);
    EXPECT_EQ(alarm_zones(window), (Zones{{QStringLiteral("HIGH"), QwtInterval(start_ms + 2000, start_ms + 4000)}}));
}

// Alarms reach the desktop through the session bus the program is given.
class WindowAlarmBusTest : public SensorSettingsWindowTest {
protected:
    // The base set-up comes first because keep() needs its store. If the bus does not start, the
    // fatal failure here makes GoogleTest skip the test body.
    void SetUp() override
    {
        SensorSettingsWindowTest::SetUp();
        ASSERT_TRUE(session.started()) << "dbus-daemon did not start";
        notifier = &desktop;
        keep(QStringLiteral("A1"), {QStringLiteral("Freezer"), std::nullopt, std::nullopt, 30.0, std::nullopt});
    }

    // The session must be declared before the notifier, which is constructed from its bus and
    // destroyed ahead of it.
    PrivateSessionBus session;
    DesktopNotifier desktop{session.bus};
};

// 31.0 crosses the limit of 30 and raises the alarm; 31.5, 30.9 and 32.0 all stay above it, so
// they belong to the same alarm and send nothing more.
TEST_F(WindowAlarmBusTest, AReadingAboveTheLimitSendsExactlyOneNotification)
{
    ASSERT_TRUE(session.offer_service());
    DeviceWindow* window = open_lone_sensor(QStringLiteral("A1"));
    ASSERT_NE(window, nullptr);
    for (const char* text : {"29.0", "31.0", "31.5", "30.9", "32.0"})
        reading_after(window, 1.0, QString::fromLatin1(text));
    // Counting waits until everything sent has arrived; otherwise a surplus notification still on
    // its way could be missed.
    ASSERT_TRUE(session.everything_sent_has_arrived());
    ASSERT_EQ(session.service.received.size(), 1u);
    EXPECT_EQ(session.service.received[0].summary, QStringLiteral("Freezer: HIGH"));
    EXPECT_EQ(label(window, "alarm_label")->text(), QStringLiteral("HIGH"));
    EXPECT_TRUE(in_alarm_colour(window));
}

// No service is offered on the bus here, so the label and colour must follow the readings on their
// own, both when the alarm starts and when 20.0 ends it.
TEST_F(WindowAlarmBusTest, WithoutANotificationServiceTheWindowStillShowsTheAlarm)
{
    DeviceWindow* window = open_lone_sensor(QStringLiteral("A1"));
    ASSERT_NE(window, nullptr);
    reading_after(window, 1.0, QStringLiteral("31.0"));
    EXPECT_EQ(label(window, "alarm_label")->text(), QStringLiteral("HIGH"));
    EXPECT_TRUE(in_alarm_colour(window));
    EXPECT_FALSE(session.everything_sent_has_arrived());  // nobody answers
    reading_after(window, 1.0, QStringLiteral("20.0"));
    EXPECT_FALSE(label(window, "alarm_label")->isVisibleTo(window->device_window.get()));
}

}  // namespace
