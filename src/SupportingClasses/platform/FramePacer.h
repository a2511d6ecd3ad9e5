#pragma once

#include <QTimer>
#include <functional>

// Folds any number of changes into one piece of work per screen frame: the
// first change starts a one-frame single-shot timer, and later ones ride along
// until it fires. Showing a sensor's every line would repaint far more often
// than a screen shows. Tests run the frame themselves with tick().
class FramePacer {
public:
    static constexpr int frame_ms = 16;

    // A slower pace than a frame (interval_ms) suits work whose changes come
    // from many sources at once and need not be seen on the very frame.
    explicit FramePacer(std::function<void()> frame_work, int interval_ms = frame_ms);
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // The work is due at the next frame.
    void request();
    bool pending() const { return pending_; }
    // Does the due work now, if any; the frame timer is then not needed.
    void tick();

private:
    std::function<void()> frame_work_;
    QTimer timer_;
    bool pending_ = false;
};
