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
// burst of lines costs the owner one wake-up, not one per line. An owner
// that comes for the texts by itself at a steady pace (collects them) is
// told nothing until a collection finds the queue empty.
class MeasurementQueue {
public:
    // True when the owner must be told: the queue was empty before and is
    // not being collected.
    bool push(ArrivedMeasurement measurement);
    // Everything queued, oldest first; the queue is left empty.
    std::vector<ArrivedMeasurement> take_all();
    // The owner comes for the texts from now on; pushes tell it nothing.
    void start_collecting();
    // As take_all; when nothing is queued the collecting ends, so the next
    // push tells the owner again.
    std::vector<ArrivedMeasurement> collect();

private:
    std::mutex mutex_;
    std::vector<ArrivedMeasurement> queued_;
    bool collected_ = false;
};
