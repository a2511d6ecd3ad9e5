#pragma once

#include <QTimer>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Watches the GUI thread from a thread of its own: a timer on the GUI thread
// beats while its event loop runs (nested loops of dialogs included), and a
// gap between beats is time the GUI thread spent blocked in one piece of
// work. Gaps over the limit are kept with the step the soak was in. A gap
// over the fatal bound is taken for a deadlock: the process is ended with
// the step named, so the run still reports instead of hanging.
class Watchdog {
public:
    struct Stall {
        std::string step;
        double seconds = 0;
    };

    // On the GUI thread, with its event loop about to be run.
    Watchdog(std::chrono::milliseconds limit, std::chrono::seconds fatal_bound);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Names what the GUI thread does from now on; the name must be a literal.
    void step(const char* name) { step_.store(name); }
    // A wait of the soak's own that ran past the limit.
    void note_stall(const char* step, double seconds);

    std::vector<Stall> stalls() const;
    double longest_block_seconds() const;
    void stop();

private:
    using steady = std::chrono::steady_clock;
    void watch();
    static std::int64_t now_ns();

    const std::int64_t limit_ns_;
    const std::int64_t fatal_ns_;
    QTimer beat_;
    std::atomic<std::int64_t> last_beat_ns_;
    std::atomic<const char*> step_{"starting"};
    std::atomic<std::int64_t> longest_block_ns_{0};
    mutable std::mutex stalls_lock_;
    std::vector<Stall> stalls_;
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};
