#pragma once

#include "JournalFormat.h"

#include <QString>
#include <cstdint>
#include <memory>

class JournalFile;
class JournalSyncer;

// The journal of one running recording: its rows, its alarms, its latest
// note, sensor name and calibration, and its saves, on disk as they are
// recorded, flushed by the syncer. Once a write or a flush fails it writes
// no more but a record saying so, as soon as it can; the recording goes on
// in memory.
class RecordingJournal {
public:
    RecordingJournal(std::shared_ptr<JournalFile> file, JournalSyncer& syncer, std::int64_t start_us);
    // Keeps the journal, flushed, for the next start.
    ~RecordingJournal();
    RecordingJournal(const RecordingJournal&) = delete;
    RecordingJournal& operator=(const RecordingJournal&) = delete;

    void append(const RecordedRow& row);
    void set_note(const QString& note);
    void set_sensor(const RecordedSensor& sensor);
    void append_alarm(const RecordedAlarm& alarm);
    // A save holds the first row_count rows, the last of them taken at last_saved_time_us.
    void mark_saved(std::uint64_t row_count, std::int64_t last_saved_time_us);
    // A write or a flush failed (the flush perhaps on the syncer's thread).
    bool failed() const;
    QString failure() const;  // why, as a user can read it
    // Deletes the journal: its recording was saved or given up. Nothing more
    // is written, and path, failure and sync_count are no longer asked.
    void remove();

    const QString& path() const;
    int sync_count() const;  // flushes to disk so far

private:
    void write(const QByteArray& bytes);

    std::shared_ptr<JournalFile> file_;
    JournalSyncer& syncer_;
    const std::int64_t start_us_;
    std::uint64_t rows_ = 0;
    bool stopped_ = false;
    bool failure_noted_ = false;
};
