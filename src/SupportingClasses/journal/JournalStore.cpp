/*
 * Makes a journal file for each recording that starts and sorts the journals left in the folder by
 * programs that have ended. start creates the file and reports it to the syncer, which the
 * returned RecordingJournal goes on using. find_orphans claims each journal, walks it once for a
 * summary, then settles it, moves it aside or hands it back still claimed. A caller that wants the
 * rows of such a journal calls read_recording before settle, because settle lets the file go.
 */
#include "JournalStore.h"

#include "JournalError.h"
#include "JournalFile.h"
#include "RecordingJournal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

const QString journal_suffix = QStringLiteral(".journal");

// Beside the journal, under a name no later scan takes for a journal.
UnreadableJournal move_aside(const QString& path, const QString& reason)
{
    // The ending goes after .journal, so the *.journal pattern of find_orphans no longer matches.
    // With x.journal.unreadable taken, x.journal.unreadable-2 is tried next, then -3, because
    // QFile::rename does not overwrite an existing file.
    QString target = path + QStringLiteral(".unreadable");
    for (int n = 2; QFile::exists(target); ++n)
        target = path + QStringLiteral(".unreadable-%1").arg(n);
    if (QFile::rename(path, target))
        return {path, target, reason};
    return {path, QString(), reason + QStringLiteral(" It could not be moved aside either.")};
}

std::optional<JournalSummary> read_through(const JournalFile& file, const JournalVisitor& visitor = {})
{
    // The offset belongs to this call, so each walk begins at the first byte and a claimed file
    // can be read again by read_recording after the scan.
    std::int64_t offset = 0;
    return read_journal(
        [&](char* into, std::size_t most) {
            const std::size_t got = file.read_at(offset, into, most);
            offset += static_cast<std::int64_t>(got);
            return got;
        },
        visitor);
}

// A journal made by a program that ended before it had its name holds no
// row. One being made now has that name for a moment only, and is not yet
// locked in its first instant: so only a file a minute old goes.
void remove_half_made(const QDir& folder)
{
    const QString pattern = JournalFile::temporary_path(QLatin1Char('*') + journal_suffix);
    const QDateTime a_minute_ago = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const QFileInfo& half_made : folder.entryInfoList({pattern}, QDir::Files)) {
        if (half_made.lastModified() > a_minute_ago)
            continue;
        const QString name = half_made.fileName();
        try {
            // Age alone does not condemn a file: a null claim means a running program holds it,
            // and it stays.
            if (const std::shared_ptr<JournalFile> file = JournalFile::claim(folder.filePath(name)))
                QFile::remove(file->path());
        } catch (const journal_error&) {
            // gone meanwhile, or not ours to open: left as it is
        }
    }
}

}  // namespace

JournalStore::JournalStore(QString folder, std::chrono::steady_clock::duration sync_period)
    : folder_(std::move(folder))
    , syncer_(sync_period)
{
}

JournalStore::~JournalStore() = default;

std::unique_ptr<RecordingJournal> JournalStore::start(const JournalHeader& header, const QString& note)
{
    if (!QDir().mkpath(folder_))
        throw journal_error(QStringLiteral("Could not create the folder %1.").arg(folder_).toStdString());
    // The process id keeps programs apart and the counter keeps recordings of this store apart,
    // even with equal start times: start_us 5000000 in process 4242 gives
    // recording-5000000-4242-1.journal, and the next recording ends in -2.
    const QString name = QStringLiteral("recording-%1-%2-%3")
                             .arg(header.start_us)
                             .arg(QCoreApplication::applicationPid())
                             .arg(++started_)
        + journal_suffix;
    std::shared_ptr<JournalFile> file =
        JournalFile::create(QDir(folder_).filePath(name), journal_opening(header, note));
    // The opening bytes did not go through RecordingJournal::write, so the syncer is told here;
    // otherwise it would hear of the file only with the first record.
    syncer_.written(file);
    return std::make_unique<RecordingJournal>(file, syncer_, header.start_us);
}

OrphanScan JournalStore::find_orphans() const
{
    OrphanScan scan;
    const QDir folder(folder_);
    remove_half_made(folder);
    for (const QString& name : folder.entryList({QLatin1Char('*') + journal_suffix}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        // Declared outside the try, so a journal that fails while being read is still claimed
        // while it is moved aside.
        std::shared_ptr<JournalFile> file;
        std::optional<JournalSummary> summary;
        try {
            file = JournalFile::claim(path);
            if (!file)
                continue;  // a running program's
            summary = read_through(*file);
        } catch (const journal_error& error) {
            scan.unreadable.push_back(move_aside(path, QString::fromStdString(error.what())));
            continue;
        }
        if (!summary) {
            scan.unreadable.push_back(move_aside(path, QStringLiteral("It is not a recording journal.")));
            continue;
        }
        OrphanedJournal journal{std::move(file), std::move(*summary)};
        // With 120 rows recorded and 120 saved nothing is unsaved and the journal goes; with 100
        // saved, 20 are left and it is offered. One with gaps is offered even when all its rows
        // were saved.
        if (journal.summary.read_whole() && journal.summary.unsaved_count() == 0)
            settle(journal);  // nothing to offer
        else
            scan.readable.push_back(std::move(journal));
    }
    // The listing is in text order, where recording-10 comes before recording-9, so the start
    // times are compared as numbers. Equal starts keep their name order.
    std::stable_sort(scan.readable.begin(), scan.readable.end(), [](const auto& a, const auto& b) {
        return a.summary.header.start_us < b.summary.header.start_us;
    });
    return scan;
}

JournalRecording JournalStore::read_recording(const OrphanedJournal& journal)
{
    JournalRecording recording;
    // The counts come from the scan's walk, so the vectors need not grow while the second walk
    // fills them.
    recording.rows.reserve(journal.summary.row_count);
    recording.alarms.reserve(journal.summary.alarm_count);
    read_through(*journal.file,
                 {[&](const RecordedRow& row) { recording.rows.push_back(row); },
                  [&](const RecordedAlarm& alarm) { recording.alarms.push_back(alarm); }});
    return recording;
}

std::optional<UnreadableJournal> JournalStore::settle(OrphanedJournal& journal)
{
    std::optional<UnreadableJournal> kept;
    // The file is deleted or renamed while still claimed, and only then closed. Afterwards
    // journal.file is null, so the journal cannot be read or settled again.
    if (journal.summary.read_whole())
        QFile::remove(journal.file->path());
    else
        kept = move_aside(journal.file->path(), QStringLiteral("Parts of it are damaged."));
    journal.file->close();
    journal.file.reset();
    return kept;
}
