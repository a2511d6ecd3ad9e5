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
    pending_ = true;
    const std::int64_t rested_ms = last_work_ms_ ? now_ms_() - *last_work_ms_ : interval_ms_;
    // A quarter of the interval short still counts as due: the caller's
    // wakes come a frame apart, give or take a timer's slack.
    if (rested_ms >= interval_ms_ - interval_ms_ / 4) {
        // A zero timer runs once the events of this wake are done, so the
        // work sees every change this wake brings.
        if (!timer_.isActive() || timer_.interval() != 0)
            timer_.start(0);
        return;
    }
    // Not yet due: a later wake of the caller's finds it due, and the timer,
    // set half an interval past that, fires only if no such wake comes.
    if (!timer_.isActive())
        timer_.start(static_cast<int>(interval_ms_ + interval_ms_ / 2 - rested_ms));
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
    if (taken_along_)
        taken_along_->tick();
}
