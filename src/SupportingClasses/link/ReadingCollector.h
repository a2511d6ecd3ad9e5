#pragma once

#include "FramePacer.h"

#include <QTimer>
#include <vector>

class SensorLink;

// Takes the queued readings of every busy sensor (its batches less than two
// collections apart), all of them at the live displays' pace in one wake of
// the GUI thread. Each reader's batch (every frame at the full line rate)
// would wake the thread by itself: five such sensors woke it hundreds of
// times a second, and the wake-ups cost more than the readings. A sensor
// whose batches come further apart keeps waking the thread itself, so its
// readings wait for no collection.
class ReadingCollector {
public:
    // The live displays' pace: each collection brings a display its latest
    // reading, and the readings between (recorded with their own arrival
    // times) need no wake of their own.
    static constexpr int interval_ms = FramePacer::display_pace_ms;

    ReadingCollector();
    ReadingCollector(const ReadingCollector&) = delete;
    ReadingCollector& operator=(const ReadingCollector&) = delete;

    // The link's readings are collected from now on, until a collection
    // finds none waiting or the link is forgotten.
    void collect(SensorLink& link);
    void forget(const SensorLink& link);
    bool collects(const SensorLink& link) const;
    // One collection; the timer runs only while a link is collected.
    void tick();

private:
    bool holds(const SensorLink* link) const;

    QTimer timer_;
    std::vector<SensorLink*> links_;
};
