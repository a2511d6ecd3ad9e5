#pragma once

#include <QString>
#include <cstdint>

// One receiver of a sensor's readings: the display, the recording, and
// whatever else wants every reading of one sensor. A sink is told of each
// measurement text with its arrival time, and when the sensor goes and
// comes back.
class ReadingSink {
public:
    virtual ~ReadingSink() = default;

    // One measurement text, stamped when the reader took it off the port.
    virtual void reading_arrived(const QString& measurement_text, std::int64_t arrival_us) = 0;
    // The sensor has gone; its last readings have been delivered.
    virtual void link_lost() {}
    // The sensor is back and is read again.
    virtual void link_back() {}

protected:
    ReadingSink() = default;
    ReadingSink(const ReadingSink&) = default;
    ReadingSink& operator=(const ReadingSink&) = default;
};
