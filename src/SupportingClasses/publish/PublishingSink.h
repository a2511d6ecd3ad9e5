#pragma once

#include "Payloads.h"
#include "ReadingSink.h"
#include "WallClockOffset.h"

#include <QString>
#include <vector>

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

    // The name that goes with the next readings and events; none until the
    // window's sensor settings say otherwise.
    void set_name(const QString& name) { name_ = name; }
    // A limit's alarm started or ended at t_ms (wall clock) on this reading:
    // the event goes out at once, and the readings after it carry the
    // latest alarm still lasting (none once all have ended).
    void alarm_changed(AlarmChange change, Alarm alarm, std::int64_t t_ms, double celsius);

    void reading_arrived(const QString& measurement_text, std::int64_t arrival_us) override;
    void link_lost() override;

private:
    PublishingService& service_;
    WallClockOffset wall_clock_;
    const QString serial_;
    QString name_;
    std::vector<Alarm> lasting_;  // in the order they started
    bool announced_ = false;      // to the service's publisher, as connected
};
