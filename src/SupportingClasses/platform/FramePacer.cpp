#include "FramePacer.h"

#include <chrono>

namespace {

std::int64_t steady_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

FramePacer::FramePacer(std::function<void()> frame_work, int interval_ms, std::function<std::int64_t()> now_ms)
    : frame_work_(std::move(frame_work))
    , interval_ms_(interval_ms)
    , now_ms_(now_ms ? std::move(now_ms) : steady_ms)
{
    timer_.setSingleShot(true);
    timer_.setInterval(interval_ms_);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void FramePacer::request()
{
    if (pending_)
        return;
    pending_ = true;
    timer_.start();
}

void FramePacer::request_riding_along()
{
    const std::int64_t rested_ms = last_work_ms_ ? now_ms_() - *last_work_ms_ : 2 * interval_ms_;
    const bool rested_two_frames = !pending_ && rested_ms >= 2 * interval_ms_;
    if (!rested_two_frames && (!pending_ || rested_ms < interval_ms_)) {
        request();
        return;
    }
    pending_ = true;
    // A zero timer runs once the events of this wake are done, so the work
    // sees every change this wake brings.
    if (timer_.interval() != 0)
        timer_.start(0);
}

void FramePacer::tick()
{
    if (!pending_)
        return;
    timer_.stop();
    timer_.setInterval(interval_ms_);
    pending_ = false;
    last_work_ms_ = now_ms_();
    frame_work_();
}
