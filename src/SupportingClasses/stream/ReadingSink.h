#pragma once

#include <QString>
#include <cstdint>

// One receiver of a sensor's readings: the display, the recording, and
// whatever else wants every reading of one sensor. A sink is told of each
// measurement text with its arrival time, when the sensor goes and comes
// back, and when its port will not open.
class ReadingSink {
public:
    virtual ~ReadingSink() = default;

    // One measurement text, stamped when the reader took it off the port.
    virtual void reading_arrived(const QString& measurement_text, std::int64_t arrival_us) = 0;
    // The sensor has gone; its last readings have been delivered.
    virtual void link_lost() {}
    // The sensor is back and is read again; also when its port opens at last
    // for a window that never read it.
    virtual void link_back() {}
    // The port did not open when the window opened it (nor at any try
    // since), for the system's reason.
    virtual void link_not_open(const QString& /*reason*/) {}
    // The sensor is listed again after a loss but its port did not open.
    virtual void reopen_failed(const QString& /*reason*/) {}

protected:
    ReadingSink() = default;
    ReadingSink(const ReadingSink&) = default;
    ReadingSink& operator=(const ReadingSink&) = default;
};
