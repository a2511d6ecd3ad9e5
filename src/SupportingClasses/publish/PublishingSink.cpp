/*
 * Passes one window's readings, alarms and link changes to the service's publisher, asking for it
 * afresh on each use since it may appear late. announced_ makes the first converted reading report
 * the sensor as connected, and link_lost resets it.
 */
#include "PublishingSink.h"

#include "MeasurementText.h"
#include "Publisher.h"
#include "PublishingService.h"

#include <algorithm>

PublishingSink::PublishingSink(PublishingService& service, const Clock& clock, QString serial)
    : service_(service)
    , wall_clock_(clock)
    , serial_(std::move(serial))
{
}

// Closing the window counts as losing the link, so the broker is told the sensor has gone.
PublishingSink::~PublishingSink()
{
    link_lost();
}

void PublishingSink::reading_arrived(const QString& measurement_text, std::int64_t arrival_us)
{
    // The publisher may still wait for its password from the keyring.
    Publisher* publisher = service_.publisher();
    // A fast sensor's lines mostly come when none is due; they are not even converted.
    if (!publisher || (announced_ && !publisher->is_due(serial_, arrival_us)))
        return;
    // Text that is not a measurement stops here, before the sensor is announced.
    const std::optional<double> celsius = convert_measurement(measurement_text);
    if (!celsius)
        return;
    if (!announced_)
        publisher->sensor_connected(serial_, name_);
    announced_ = true;
    publisher->reading(
        serial_, name_,
        {*celsius, arrival_us, wall_clock_.wall_us_at(arrival_us), lasting_.empty() ? Alarm::None : lasting_.back()});
}

void PublishingSink::alarm_changed(AlarmChange change, Alarm alarm, std::int64_t t_ms, double celsius)
{
    // Removing first keeps an alarm from being listed twice. If A starts, then B, readings carry
    // B; when B ends they carry A again.
    lasting_.erase(std::remove(lasting_.begin(), lasting_.end(), alarm), lasting_.end());
    if (change == AlarmChange::Started)
        lasting_.push_back(alarm);
    if (Publisher* publisher = service_.publisher())
        publisher->alarm_event({serial_, name_, change, alarm, t_ms, celsius});
}

void PublishingSink::link_lost()
{
    if (announced_ && service_.publisher())
        service_.publisher()->sensor_disconnected(serial_);
    announced_ = false;
}
