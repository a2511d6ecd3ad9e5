#pragma once

#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

// A measurement text and when the reader took it off the port.
struct ArrivedMeasurement {
    QString text;
    std::int64_t arrival_us = 0;  // Clock::monotonic_us on the reader's thread
};

// Hands measurement texts from the reader's thread to its owner's in
// batches. The reader pushes each text; only a push onto an empty queue
// needs to tell the owner, who then takes everything queued so far, so a
// burst of lines costs the owner one wake-up, not one per line.
class MeasurementQueue {
public:
    // True when the queue was empty before: the owner must be told.
    bool push(ArrivedMeasurement measurement);
    // Everything queued, oldest first; the queue is left empty.
    std::vector<ArrivedMeasurement> take_all();

private:
    std::mutex mutex_;
    std::vector<ArrivedMeasurement> queued_;
};
