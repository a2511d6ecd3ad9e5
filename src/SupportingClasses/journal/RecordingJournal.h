#pragma once

#include "JournalFormat.h"

#include <QString>
#include <cstdint>
#include <memory>

class JournalFile;
class JournalSyncer;

// The journal of one running recording: its rows and its latest note, on
// disk as they are recorded, flushed by the syncer. Once a write fails it
// writes no more; the recording goes on in memory.
class RecordingJournal {
public:
    RecordingJournal(std::shared_ptr<JournalFile> file, JournalSyncer& syncer, std::int64_t start_us);
    // Keeps the journal, flushed, for the next start.
    ~RecordingJournal();
    RecordingJournal(const RecordingJournal&) = delete;
    RecordingJournal& operator=(const RecordingJournal&) = delete;

    void append(const RecordedRow& row);
    void set_note(const QString& note);
    bool failed() const { return failed_; }
    // Deletes the journal: its recording was saved or given up. Nothing more
    // is written, and path and sync_count are no longer asked.
    void remove();

    const QString& path() const;
    int sync_count() const;  // flushes to disk so far

private:
    void write(const QByteArray& bytes);

    std::shared_ptr<JournalFile> file_;
    JournalSyncer& syncer_;
    std::int64_t previous_time_us_;
    bool failed_ = false;
};
