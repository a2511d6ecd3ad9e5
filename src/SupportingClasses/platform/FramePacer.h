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
    // The live displays' pace, every second frame: thirty paints a second
    // read as well as sixty and cost half. Busy sensors' readings are
    // collected at the same pace, so each collection brings a display its
    // paint, and a line still shows within 50 ms: a frame's gathering by
    // its reader, then a collection.
    static constexpr int display_pace_ms = 2 * frame_ms;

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
    // batches come every frame at the full line rate): the work runs in the
    // first of the caller's wakes that finds an interval passed since the
    // last work, as soon as the event loop is free, sparing the timer's own
    // wake-up; however many changes that wake brings. A change that comes
    // seldom (a row every 100 ms) is due at once. The timer is left only as
    // a fallback for wakes that stop coming.
    void request_riding_along();
    bool pending() const { return pending_; }
    // Does the due work now, if any; the frame timer is then not needed.
    void tick();
    // Another pacer's waiting work runs right after this one's, in the same
    // wake: two parts of one window then reach the screen in one paint
    // rather than two. Null ends it; the other must outlive this pacer or
    // be unset first.
    void take_along(FramePacer* other) { taken_along_ = other; }

private:
    std::function<void()> frame_work_;
    const int interval_ms_;
    std::function<std::int64_t()> now_ms_;
    QTimer timer_;
    bool pending_ = false;
    std::optional<std::int64_t> last_work_ms_;
    FramePacer* taken_along_ = nullptr;
};
