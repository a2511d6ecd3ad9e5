#include "MeasurementQueue.h"

bool MeasurementQueue::push(ArrivedMeasurement measurement)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(measurement));
    return queued_.size() == 1 && !collected_;
}

std::vector<ArrivedMeasurement> MeasurementQueue::take_all()
{
    std::vector<ArrivedMeasurement> taken;
    const std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(queued_);
    return taken;
}

void MeasurementQueue::start_collecting()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    collected_ = true;
}

std::vector<ArrivedMeasurement> MeasurementQueue::collect()
{
    std::vector<ArrivedMeasurement> taken;
    const std::lock_guard<std::mutex> lock(mutex_);
    // Under the same lock as push: a text pushed after this finds the
    // collecting over and tells the owner.
    collected_ = !queued_.empty();
    taken.swap(queued_);
    return taken;
}
