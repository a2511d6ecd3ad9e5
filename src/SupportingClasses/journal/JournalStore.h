#pragma once

#include "JournalReader.h"
#include "JournalSyncer.h"

#include <QString>
#include <memory>
#include <vector>

class JournalFile;
class RecordingJournal;

// A journal that no running program holds: its recording was not saved when
// the program that made it ended. Held (locked) until this object goes.
struct OrphanedJournal {
    std::shared_ptr<JournalFile> file;
    JournalSummary summary;
};

// A file in the folder that is no journal, moved aside under moved_to (empty
// when even that failed, with the reason).
struct UnreadableJournal {
    QString path;
    QString moved_to;
    QString reason;
};

// A recording as its journal holds it.
struct JournalRecording {
    std::vector<RecordedRow> rows;
    std::vector<RecordedAlarm> alarms;
};

struct OrphanScan {
    std::vector<OrphanedJournal> readable;  // oldest recording first
    std::vector<UnreadableJournal> unreadable;
};

// The folder where running recordings are journaled, handed in so tests use
// a folder of their own, and the syncer that flushes them.
class JournalStore {
public:
    explicit JournalStore(QString folder, std::chrono::steady_clock::duration sync_period = std::chrono::seconds(1));
    ~JournalStore();

    const QString& folder() const { return folder_; }

    // A journal for a recording that starts now; throws journal_error when
    // the folder or the file cannot be made.
    std::unique_ptr<RecordingJournal> start(const JournalHeader& header, const QString& note);

    // Claims every journal in the folder that no running program holds,
    // reading each through once without keeping its rows. Journals that hold
    // nothing unsaved are removed, as are journals left half made. Safe on
    // any thread while the store starts journals on another.
    OrphanScan find_orphans() const;

    // Flushes every journal with rows not yet on disk, without waiting for
    // the syncer's next round (the session may end soon).
    void flush_now() { syncer_.flush_now(); }

    // Every readable row and alarm of an orphaned journal; throws journal_error.
    static JournalRecording read_recording(const OrphanedJournal& journal);
    // Deletes a journal whose recording was saved or given up, unless it
    // was not read whole: that one is moved aside, and where is returned.
    static std::optional<UnreadableJournal> settle(OrphanedJournal& journal);

private:
    QString folder_;
    JournalSyncer syncer_;
    int started_ = 0;
};
