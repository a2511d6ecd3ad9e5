#include "AppFixture.h"
#include "RecordingFunctions.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

namespace {

// The record, stop and clear buttons of a real window, with readings handed
// straight to the window and the clock moved by hand.
class RecordingWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        PtySensor& sensor = plug_sensor(QStringLiteral("R1"));
        start_chooser();
        chooser->check_for_device_changes();
        window = window_for(sensor.slave_path());
        ASSERT_NE(window, nullptr);
    }

    void reading_after(double seconds, const QString& text)
    {
        clock.advance_us(static_cast<std::int64_t>(seconds * 1e6));
        window->update_gui_with_latest_data(text, clock.monotonic_us());
    }

    std::size_t recorded() const { return window->recording_functions->current_recorded_data_list().size(); }

    void expect_recording_controls(bool plot_and_saving_shown, bool recording) const
    {
        EXPECT_EQ(!window->graph->isHidden(), plot_and_saving_shown);
        EXPECT_EQ(!window->save_button->isHidden(), plot_and_saving_shown);
        EXPECT_EQ(!window->clear_button->isHidden(), plot_and_saving_shown);
        EXPECT_EQ(window->pause_button->isHidden(), recording);
        EXPECT_EQ(window->pause_button->isEnabled(), !recording);
        EXPECT_EQ(window->begin_recording_button->text(),
                  recording ? QStringLiteral("Stop\nRecording") : QStringLiteral("Begin\nRecording"));
    }

    DeviceWindow* window = nullptr;
};

TEST_F(RecordingWindowTest, IdleRecordingStoppedAndAgain)
{
    expect_recording_controls(false, false);
    reading_after(1.0, QStringLiteral("20.0"));
    EXPECT_EQ(recorded(), 0u);

    window->begin_recording_button->click();
    expect_recording_controls(true, true);
    reading_after(0.2, QStringLiteral("20.5\r"));
    reading_after(0.2, QStringLiteral("not a number"));
    reading_after(0.2, QStringLiteral("21.0\r"));
    EXPECT_EQ(recorded(), 2u);

    window->begin_recording_button->click();
    expect_recording_controls(true, false);
    reading_after(0.2, QStringLiteral("22.0"));
    EXPECT_EQ(recorded(), 2u);

    // Starting again drops the old recording once its rows are discarded.
    ModalResponder discard(
        [](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Discard)->click(); });
    window->begin_recording_button->click();
    EXPECT_EQ(discard.seen, 1);
    expect_recording_controls(true, true);
    EXPECT_EQ(recorded(), 0u);
    reading_after(0.2, QStringLiteral("23.0"));
    EXPECT_EQ(recorded(), 1u);
}

TEST_F(RecordingWindowTest, AReadingCountsAtItsArrivalNotWhenTheWindowTakesIt)
{
    window->begin_recording_button->click();
    const std::int64_t start_wall_us = clock.now_us();
    const std::int64_t start_us = clock.monotonic_us();
    // The batch is taken well after its texts arrived.
    clock.advance_us(5'000'000);
    window->update_gui_with_latest_data(QStringLiteral("20.0"), start_us + 1'500'000);
    window->update_gui_with_latest_data(QStringLiteral("21.0"), start_us + 1'550'000);  // not after the next due time

    const RecordedRows& rows = window->recording_functions->current_recorded_data_list();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].time_us(), start_wall_us + 1'500'000);
    EXPECT_DOUBLE_EQ(rows[0].seconds_since_start(), 1.5);
}

// The interval chosen while recording holds from the next reading.
TEST_F(RecordingWindowTest, AnIntervalChosenWhileRecordingHoldsAtOnce)
{
    window->recording_interval_combo->setCurrentText(QStringLiteral("1s"));
    window->begin_recording_button->click();
    for (int i = 0; i < 5; ++i)
        reading_after(0.4, QStringLiteral("20.0"));
    EXPECT_EQ(recorded(), 1u);  // the first after 1 s

    window->recording_interval_combo->setCurrentText(QStringLiteral("100ms"));
    for (int i = 0; i < 5; ++i)
        reading_after(0.4, QStringLiteral("20.0"));
    EXPECT_EQ(recorded(), 6u);  // every one
}

// Readings faster than the screen: each one is recorded as it comes, while the
// display and the curve catch up at a frame, the display with the latest
// reading in the unit chosen when it came. The curve's frame takes the
// display's along, so the window paints them at once.
TEST_F(RecordingWindowTest, DisplayAndCurveFollowTheFramesEveryReadingIsRecorded)
{
    window->begin_recording_button->click();
    const QString shown_before = window->temperature_display->text();
    reading_after(0.2, QStringLiteral("20.0"));
    reading_after(0.2, QStringLiteral("21.0"));
    window->temperature_unit_selection->setCurrentIndex(1);
    reading_after(0.2, QStringLiteral("22.0"));
    window->temperature_unit_selection->setCurrentIndex(0);
    EXPECT_EQ(recorded(), 3u);
    EXPECT_EQ(window->temperature_display->text(), shown_before);
    EXPECT_EQ(window->recording_functions->data_line()->dataSize(), 0u);

    window->recording_functions->plot_frame().tick();
    EXPECT_FALSE(window->display_frame.pending());
    EXPECT_EQ(window->temperature_display->text(), QStringLiteral("71.60 °F"));
    EXPECT_EQ(window->recording_functions->data_line()->dataSize(), 3u);
    const std::vector<double> seconds = {0.2, 0.4, 0.6};
    for (std::size_t i = 0; i < seconds.size(); ++i)
        EXPECT_NEAR(window->recording_functions->current_recorded_data_list()[i].seconds_since_start(), seconds[i],
                    1e-9);
}

// Stopped, no row comes to switch the plot's unit: the switch itself redraws
// it, values and axis title, and so it does while recording.
TEST_F(RecordingWindowTest, AUnitSwitchRedrawsThePlotRecordingOrNot)
{
    const auto expect_plot = [this](const std::vector<double>& y, const QString& unit) {
        window->recording_functions->plot_frame().tick();
        const QwtPlotCurve* curve = window->recording_functions->data_line();
        ASSERT_EQ(curve->dataSize(), y.size());
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_DOUBLE_EQ(curve->sample(static_cast<int>(i)).y(), y[i]);
        EXPECT_TRUE(window->graph->axisTitle(QwtPlot::yLeft).text().contains(unit));
    };
    window->begin_recording_button->click();
    reading_after(0.2, QStringLiteral("20.0"));
    reading_after(0.2, QStringLiteral("25.0"));
    expect_plot({20.0, 25.0}, QStringLiteral("\u00b0C"));
    window->temperature_unit_selection->setCurrentIndex(1);
    expect_plot({68.0, 77.0}, QStringLiteral("\u00b0F"));

    window->begin_recording_button->click();
    window->temperature_unit_selection->setCurrentIndex(0);
    expect_plot({20.0, 25.0}, QStringLiteral("\u00b0C"));
    window->temperature_unit_selection->setCurrentIndex(1);
    expect_plot({68.0, 77.0}, QStringLiteral("\u00b0F"));
}

TEST_F(RecordingWindowTest, ClearInEveryState)
{
    window->clear_recorded_data();  // idle
    expect_recording_controls(false, false);

    window->begin_recording_button->click();
    reading_after(0.2, QStringLiteral("20.0"));
    window->clear_button->click();  // while recording: also stops
    expect_recording_controls(false, false);
    EXPECT_FALSE(window->record_active);
    EXPECT_EQ(recorded(), 0u);

    window->begin_recording_button->click();
    reading_after(0.2, QStringLiteral("20.0"));
    window->begin_recording_button->click();
    window->clear_button->click();  // stopped
    expect_recording_controls(false, false);
    EXPECT_EQ(recorded(), 0u);
}

TEST_F(RecordingWindowTest, ThePausedWindowCannotRecord)
{
    window->pause_button->click();
    EXPECT_FALSE(window->begin_recording_button->isEnabled());
    window->pause_button->click();
    window->begin_recording_button->click();
    EXPECT_FALSE(window->pause_button->isEnabled());
    EXPECT_TRUE(window->pause_button->isHidden());
}

}  // namespace
