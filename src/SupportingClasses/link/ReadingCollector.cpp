#include "ReadingCollector.h"

#include "SensorLink.h"

#include <algorithm>

ReadingCollector::ReadingCollector()
{
    // Precise, so a collection's readings are never a frame late.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval_ms);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void ReadingCollector::collect(SensorLink& link)
{
    if (collects(link))
        return;
    links_.push_back(&link);
    if (!timer_.isActive())
        timer_.start();
}

void ReadingCollector::forget(const SensorLink& link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), &link), links_.end());
    if (links_.empty())
        timer_.stop();
}

bool ReadingCollector::collects(const SensorLink& link) const
{
    return holds(&link);
}

// By address alone: a link forgotten meanwhile may be gone.
bool ReadingCollector::holds(const SensorLink* link) const
{
    return std::find(links_.begin(), links_.end(), link) != links_.end();
}

void ReadingCollector::tick()
{
    // A sink may run an event loop (a message box) in which a window
    // closes and its link is forgotten, so each link is looked up afresh.
    const std::vector<SensorLink*> links = links_;
    for (SensorLink* link : links) {
        if (holds(link) && !link->deliver_collected())
            forget(*link);
    }
}
