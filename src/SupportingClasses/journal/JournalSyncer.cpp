#include "JournalSyncer.h"

#include "JournalFile.h"

#include <algorithm>
#include <vector>

using Clock = std::chrono::steady_clock;

Clock::time_point next_sync(Clock::time_point dirty_since, std::optional<Clock::time_point> last_sync,
                            Clock::duration period)
{
    if (!last_sync)
        return dirty_since;
    return std::max(dirty_since, *last_sync + period);
}

JournalSyncer::JournalSyncer(Clock::duration period)
    : period_(period)
    , thread_([this] { run(); })
{
}

JournalSyncer::~JournalSyncer()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void JournalSyncer::written(const std::shared_ptr<JournalFile>& file)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        Entry& entry = entries_[file.get()];
        if (entry.file.lock() != file)
            entry = Entry{file, std::nullopt, std::nullopt};  // a new file where a gone one was
        if (entry.dirty_since)
            return;
        entry.dirty_since = Clock::now();
    }
    wake_.notify_one();
}

void JournalSyncer::flush_now()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        flush_all_ = true;
    }
    wake_.notify_one();
}

void JournalSyncer::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> wake_at;
        std::vector<std::shared_ptr<JournalFile>> due;
        for (auto entry = entries_.begin(); entry != entries_.end();) {
            std::shared_ptr<JournalFile> file = entry->second.file.lock();
            if (!file) {
                entry = entries_.erase(entry);
                continue;
            }
            if (entry->second.dirty_since) {
                const Clock::time_point at = next_sync(*entry->second.dirty_since, entry->second.last_sync, period_);
                if (at <= now || stopping_ || flush_all_) {
                    due.push_back(std::move(file));
                    entry->second.dirty_since.reset();
                    entry->second.last_sync = now;
                } else if (!wake_at || at < *wake_at) {
                    wake_at = at;
                }
            }
            ++entry;
        }
        flush_all_ = false;
        if (!due.empty()) {
            lock.unlock();
            for (const auto& file : due)
                file->sync();
            due.clear();  // a journal removed meanwhile is closed here, off the lock
            lock.lock();
            continue;
        }
        if (stopping_)
            return;
        if (wake_at)
            wake_.wait_until(lock, *wake_at);
        else
            wake_.wait(lock);
    }
}
