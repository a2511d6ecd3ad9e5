#pragma once

#include "Payloads.h"
#include "ReadingSink.h"
#include "WallClockOffset.h"

#include <QString>

class Clock;
class PublishingService;

// Hands one window's readings to the program's publisher: each reading as
// °C with its wall-clock time (the publisher keeps one per interval), and
// the sensor's coming and going. The sensor counts as connected from its
// first reading after the window opened or the link came back, until the
// link is lost or the window closes. A sensor without a serial number is
// not published.
class PublishingSink final : public ReadingSink {
public:
    // The service and the clock must outlive the sink.
    PublishingSink(PublishingService& service, const Clock& clock, QString serial);
    ~PublishingSink() override;

    // The name and the alarm state that go with the next readings; none and
    // no alarm until the window's sensor settings say otherwise.
    void set_name(const QString& name) { name_ = name; }
    void set_alarm(Alarm alarm) { alarm_ = alarm; }

    void reading_arrived(const QString& measurement_text, std::int64_t arrival_us) override;
    void link_lost() override;

private:
    PublishingService& service_;
    WallClockOffset wall_clock_;
    const QString serial_;
    QString name_;
    Alarm alarm_ = Alarm::None;
    bool announced_ = false;  // to the service's publisher, as connected
};
