/*
 * Measures how long the GUI thread goes without running its event loop. A timer on that thread
 * stores the current time in an atomic, and a second thread polls it and takes its age as the
 * length of the block so far. Both threads can add to the stall list, so a mutex guards it.
 */
#include "Watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr auto beat_period = std::chrono::milliseconds(10);
constexpr auto watch_period = std::chrono::milliseconds(20);

}  // namespace

Watchdog::Watchdog(std::chrono::milliseconds limit, std::chrono::seconds fatal_bound)
    : limit_ns_(std::chrono::nanoseconds(limit).count())
    , fatal_ns_(std::chrono::nanoseconds(fatal_bound).count())
    , last_beat_ns_(now_ns())
{
    beat_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat_, &QTimer::timeout, [this] { last_beat_ns_.store(now_ns()); });
    beat_.start(beat_period);
    // Started last, once the members watch() reads are initialised and a first beat is stored.
    watcher_ = std::thread([this] { watch(); });
}

Watchdog::~Watchdog()
{
    stop();
}

std::int64_t Watchdog::now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch()).count();
}

void Watchdog::watch()
{
    std::int64_t reported_beat = -1;  // the beat after which the current gap was kept
    std::size_t reported = 0;         // where it was kept
    while (!stop_.load()) {
        std::this_thread::sleep_for(watch_period);
        const std::int64_t beat = last_beat_ns_.load();
        const std::int64_t gap = now_ns() - beat;
        if (gap > longest_block_ns_.load())
            longest_block_ns_.store(gap);
        if (gap > fatal_ns_) {
            std::fprintf(stderr, "caldrix-soak: HANG: the GUI thread has been blocked for %.0f s in step \"%s\"\n",
                         static_cast<double>(gap) / 1e9, step_.load());
            std::abort();
        }
        if (gap <= limit_ns_)
            continue;
        const std::lock_guard<std::mutex> guard(stalls_lock_);
        // An unchanged beat means the same block is still going on, so its entry grows instead of
        // a new one being added: with a limit of 100 ms, polls at 110 and 130 ms leave one stall
        // of 0.13 s.
        if (beat != reported_beat) {
            reported_beat = beat;
            reported = stalls_.size();
            stalls_.push_back({step_.load(), 0});
        }
        // The index stays right if note_stall() appends between polls, since entries are never
        // removed.
        stalls_[reported].seconds = static_cast<double>(gap) / 1e9;
    }
}

void Watchdog::note_stall(const char* step, double seconds)
{
    const std::lock_guard<std::mutex> guard(stalls_lock_);
    stalls_.push_back({step, seconds});
}

std::vector<Watchdog::Stall> Watchdog::stalls() const
{
    const std::lock_guard<std::mutex> guard(stalls_lock_);
    return stalls_;
}

double Watchdog::longest_block_seconds() const
{
    return static_cast<double>(longest_block_ns_.load()) / 1e9;
}

void Watchdog::stop()
{
    beat_.stop();
    stop_ = true;
    // After an explicit stop() the destructor comes here again; the thread is then no longer
    // joinable and the join is skipped.
    if (watcher_.joinable())
        watcher_.join();
}
