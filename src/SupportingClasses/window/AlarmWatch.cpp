/*
 * Feeds readings and link changes to the alarms and shows what they report. Alarm changes come
 * back by signal to show, which keeps the list of active alarms and updates the display. Until
 * set_sensor is called, the alarms run with an empty name and default limits.
 */
#include "AlarmWatch.h"

#include "AlarmText.h"
#include "LiveDisplay.h"
#include "MeasurementText.h"

#include <QApplication>
#include <QComboBox>
#include <algorithm>

AlarmWatch::AlarmWatch(QWidget* window, LiveDisplay& display, const QComboBox* temperature_unit_selection,
                       const DevicePlatform& platform)
    : window_(window)
    , display_(display)
    , clock_(platform.clock)
    , alarms_(platform.clock, platform.notifier ? *platform.notifier : no_desktop_, QString(), AlarmLimits{})
{
    // Set once by hand, as the signal below tells only of later changes.
    alarms_.set_unit(unit_of_selector_text(temperature_unit_selection->currentText()));
    connect(temperature_unit_selection, &QComboBox::currentTextChanged, &alarms_,
            [this](const QString& text) { alarms_.set_unit(unit_of_selector_text(text)); });
    // Connected before the signal is passed on, so with direct calls the display is up to date
    // when listeners hear of it.
    connect(&alarms_, &SensorAlarms::alarm_changed_signal, this, &AlarmWatch::show);
    connect(&alarms_, &SensorAlarms::alarm_changed_signal, this, &AlarmWatch::alarm_changed_signal);
}

void AlarmWatch::set_sensor(const QString& sensor_name, const AlarmLimits& limits)
{
    alarms_.set_sensor(sensor_name, limits);
}

// Alarms are timed on the clock their delays and the lost sensor's wait run on.
void AlarmWatch::reading_arrived(const QString& measurement_text, std::int64_t)
{
    // Text that yields no value is skipped.
    if (const std::optional<double> celsius = convert_measurement(measurement_text))
        alarms_.reading(*celsius, clock_.now_us());
}

void AlarmWatch::link_lost()
{
    alarms_.link_lost();
}

void AlarmWatch::link_back()
{
    alarms_.link_back();
}

void AlarmWatch::show(const AlarmEvent& event)
{
    // Removed first on either edge, so no kind is listed twice and a restarted one becomes the
    // latest. If Low starts, then High, High is shown; when High ends, Low shows again.
    active_.erase(std::remove(active_.begin(), active_.end(), event.kind), active_.end());
    if (event.edge == AlarmEdge::Start) {
        active_.push_back(event.kind);
        QApplication::alert(window_);
    }
    display_.show_alarm(active_.empty() ? QString() : alarm_kind_text(active_.back()));
}
