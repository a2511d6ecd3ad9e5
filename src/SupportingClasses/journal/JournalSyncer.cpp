/*
 * Syncs written journals in shared rounds on one background thread. written marks a journal dirty
 * and wakes the thread only when it would otherwise look too late. run works out the earliest due
 * time and, once that has come, takes every dirty journal along, not just the due one. The mutex
 * guards the entries and flags but is released during the syncs, so a writer does not wait for the
 * disk.
 */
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
    // With a period of 1 s and the last round at 10.0 s, a write at 10.3 s is due at 11.0 s, while
    // one at 12.5 s is due at once.
    return std::max(dirty_since, *last_sync + period);
}

// run may start before this constructor returns, so thread_ has to stay the last member declared,
// after everything run uses.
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
        // The key is a bare address, which a new file can get before run has erased the expired
        // entry of the old one. A just inserted entry holds no file either and is filled in here
        // too.
        if (entry.file.lock() != file)
            entry = Entry{file, std::nullopt, false};  // a new file where a gone one was
        // The time of the earliest unflushed write is kept, so steady writing cannot keep pushing
        // the flush back.
        if (entry.dirty_since)
            return;
        entry.dirty_since = Clock::now();
        // The thread looks by then anyway: telling it would cost a wake for nothing.
        if (wake_at_ && *wake_at_ <= due_at(entry))
            return;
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

Clock::time_point JournalSyncer::due_at(const Entry& entry) const
{
    // A journal not yet flushed ignores the last round, which makes it due from the moment it was
    // written.
    return next_sync(*entry.dirty_since, entry.flushed ? last_round_ : std::nullopt, period_);
}

void JournalSyncer::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> round_at;
        for (auto entry = entries_.begin(); entry != entries_.end();) {
            if (entry->second.file.expired()) {
                entry = entries_.erase(entry);
                continue;
            }
            if (entry->second.dirty_since) {
                const Clock::time_point at = due_at(entry->second);
                round_at = round_at ? std::min(*round_at, at) : at;
            }
            ++entry;
        }
        if (round_at && (*round_at <= now || stopping_ || flush_all_)) {
            std::vector<std::shared_ptr<JournalFile>> due;
            for (auto& entry : entries_)
                if (entry.second.dirty_since) {
                    // Cleared before the sync, so a write that lands while the lock is off marks
                    // the journal dirty again for the next round.
                    entry.second.dirty_since.reset();
                    entry.second.flushed = true;
                    if (std::shared_ptr<JournalFile> file = entry.second.file.lock())
                        due.push_back(std::move(file));
                }
            last_round_ = now;
            flush_all_ = false;
            // The next round is a period away at the soonest: the thread
            // looks then, so journals written meanwhile need not wake it.
            wake_at_ = now + period_;
            lock.unlock();
            for (const auto& file : due)
                file->sync();
            due.clear();  // a journal removed meanwhile is closed here, off the lock
            lock.lock();
            continue;
        }
        // Nothing is dirty if a flush or a stop was asked for and this point is reached. The
        // request is dropped here so that it does not hurry a later write, and stopping leaves no
        // flush due.
        flush_all_ = false;
        if (stopping_)
            return;
        if (round_at)
            wake_at_ = round_at;
        else if (wake_at_ && *wake_at_ <= now)
            wake_at_.reset();  // nothing was written since the last round
        if (wake_at_)
            wake_.wait_until(lock, *wake_at_);
        else
            wake_.wait(lock);
    }
}
