#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class JournalFile;

// When journals written since dirty_since are flushed, the last round of
// flushes having been at last_sync: at once, unless that would be sooner
// than one period after the last round. So journals that keep being written
// are flushed once a period, and a row waits at most one period to reach
// the disk.
std::chrono::steady_clock::time_point next_sync(std::chrono::steady_clock::time_point dirty_since,
                                                std::optional<std::chrono::steady_clock::time_point> last_sync,
                                                std::chrono::steady_clock::duration period);

// Flushes written journals to disk on a thread of its own, so a slow disk
// never holds up the GUI thread. Every journal written since the last round
// is flushed in the next, so several busy journals cost the thread one wake
// a period, not one or two each; a journal never flushed yet brings the
// next round at once. A journal that goes away is forgotten; what is still
// due when the syncer goes is flushed first.
class JournalSyncer {
public:
    explicit JournalSyncer(std::chrono::steady_clock::duration period = std::chrono::seconds(1));
    ~JournalSyncer();
    JournalSyncer(const JournalSyncer&) = delete;
    JournalSyncer& operator=(const JournalSyncer&) = delete;

    // Called after each write to file.
    void written(const std::shared_ptr<JournalFile>& file);
    // Flushes every journal written since its last flush at once, without
    // waiting out its period; returns without waiting for the flushes.
    void flush_now();

private:
    struct Entry {
        std::weak_ptr<JournalFile> file;
        std::optional<std::chrono::steady_clock::time_point> dirty_since;
        bool flushed = false;
    };

    void run();
    // When the round that flushes this written journal is due.
    std::chrono::steady_clock::time_point due_at(const Entry& entry) const;

    const std::chrono::steady_clock::duration period_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<const JournalFile*, Entry> entries_;
    std::optional<std::chrono::steady_clock::time_point> last_round_;
    // When the thread looks again on its own; none while it waits to be told.
    std::optional<std::chrono::steady_clock::time_point> wake_at_;
    bool flush_all_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
