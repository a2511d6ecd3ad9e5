#include "MeasurementQueue.h"

bool MeasurementQueue::push(ArrivedMeasurement measurement)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(measurement));
    return queued_.size() == 1;
}

std::vector<ArrivedMeasurement> MeasurementQueue::take_all()
{
    std::vector<ArrivedMeasurement> taken;
    const std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(queued_);
    return taken;
}
