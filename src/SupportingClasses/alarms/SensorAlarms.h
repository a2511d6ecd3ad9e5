#pragma once

#include "AlarmMonitor.h"
#include "DesktopNotifier.h"
#include "NotificationPacer.h"

#include <QObject>
#include <QTimer>

// One sensor's alarms as its window needs them: fed every calibrated reading
// and the link going and coming back, it tells of every alarm that starts or
// ends (the window shows each) and sends desktop notifications at the pace
// NotificationPacer allows. A timer wakes it when a delay runs out or the
// sensor has been gone too long.
class SensorAlarms : public QObject {
    Q_OBJECT

public:
    SensorAlarms(const Clock& clock, DesktopNotifier& notifier, const QString& sensor_name, const AlarmLimits& limits,
                 QObject* parent = nullptr);

    void set_sensor(const QString& sensor_name, const AlarmLimits& limits);
    void set_unit(TemperatureUnit unit) { unit_ = unit; }

    void reading(double calibrated_c, std::int64_t time_us);
    void link_lost();
    void link_back();

    bool active(AlarmKind kind) const { return monitor_.active(kind); }

signals:
    void alarm_changed_signal(const AlarmEvent& event);

private:
    void handle(const std::vector<AlarmEvent>& events);
    void time_passed();
    void send(const std::optional<AlarmEvent>& event);
    void arm_timer();

    const Clock& clock_;
    DesktopNotifier& notifier_;
    QString sensor_name_;
    TemperatureUnit unit_ = TemperatureUnit::Celsius;
    AlarmMonitor monitor_;
    NotificationPacer pacer_;
    QTimer timer_;
};
