#include "FramePacer.h"

FramePacer::FramePacer(std::function<void()> frame_work, int interval_ms)
    : frame_work_(std::move(frame_work))
{
    timer_.setSingleShot(true);
    timer_.setInterval(interval_ms);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void FramePacer::request()
{
    if (pending_)
        return;
    pending_ = true;
    timer_.start();
}

void FramePacer::tick()
{
    if (!pending_)
        return;
    timer_.stop();
    pending_ = false;
    frame_work_();
}
