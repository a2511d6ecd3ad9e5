#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

// Folds any number of changes into one piece of work per screen frame: the
// first change starts a one-frame single-shot timer, and later ones ride along
// until it fires. Showing a sensor's every line would repaint far more often
// than a screen shows. Tests run the frame themselves with tick().
class FramePacer {
public:
    static constexpr int frame_ms = 16;

    // A slower pace than a frame (interval_ms) suits work whose changes come
    // from many sources at once and need not be seen on the very frame.
    // now_ms: a monotonic clock in milliseconds (a steady clock unless a test gives one).
    explicit FramePacer(std::function<void()> frame_work, int interval_ms = frame_ms,
                        std::function<std::int64_t()> now_ms = {});
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // The work is due at the next frame.
    void request();
    // As request(), for a caller that is woken often anyway (a sensor's
    // batches come every frame at the full line rate): once a frame (the
    // interval) has passed since the last work, the due work runs as soon as the event
    // loop is free in this same wake, sparing the timer's own wake-up. Work
    // that has rested two frames runs in this wake too: a change that comes
    // seldom (a row every 100 ms) needs no frame of its own.
    void request_riding_along();
    bool pending() const { return pending_; }
    // Does the due work now, if any; the frame timer is then not needed.
    void tick();

private:
    std::function<void()> frame_work_;
    const int interval_ms_;
    std::function<std::int64_t()> now_ms_;
    QTimer timer_;
    bool pending_ = false;
    std::optional<std::int64_t> last_work_ms_;
};
