#pragma once

#include "DesktopNotifier.h"
#include "DevicePlatform.h"
#include "ReadingSink.h"
#include "SensorAlarms.h"

#include <QObject>
#include <vector>

class LiveDisplay;
class QComboBox;
class QWidget;

// The window's alarms, a sink after the display and the recording: every
// (calibrated) reading and each loss and return of the link go to its
// SensorAlarms, which notifies the desktop; an alarm that starts turns the
// display red with its name beside it and asks for the user's attention.
class AlarmWatch final : public QObject, public ReadingSink {
    Q_OBJECT
public:
    AlarmWatch(QWidget* window, LiveDisplay& display, const QComboBox* temperature_unit_selection,
               const DevicePlatform& platform);

    // The name notifications give the sensor, and its limits.
    void set_sensor(const QString& sensor_name, const AlarmLimits& limits);

    void reading_arrived(const QString& measurement_text, std::int64_t arrival_us) override;
    void link_lost() override;
    void link_back() override;

signals:
    void alarm_changed_signal(const AlarmEvent& event);

private:
    void show(const AlarmEvent& event);

    QWidget* window_;
    LiveDisplay& display_;
    const Clock& clock_;
    // Where notifications go when the program has no desktop to tell.
    DesktopNotifier no_desktop_{QDBusConnection(QStringLiteral("caldrix no desktop"))};
    SensorAlarms alarms_;
    std::vector<AlarmKind> active_;  // in the order they started; the latest is shown
};
