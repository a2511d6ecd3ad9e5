#include "JournalStore.h"

#include "JournalError.h"
#include "JournalFile.h"
#include "RecordingJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

const QString journal_suffix = QStringLiteral(".journal");

// Beside the journal, under a name no later scan takes for a journal.
UnreadableJournal move_aside(const QString& path, const QString& reason)
{
    QString target = path + QStringLiteral(".unreadable");
    for (int n = 2; QFile::exists(target); ++n)
        target = path + QStringLiteral(".unreadable-%1").arg(n);
    if (QFile::rename(path, target))
        return {path, target, reason};
    return {path, QString(), reason + QStringLiteral(" It could not be moved aside either.")};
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
    const QString name = QStringLiteral("recording-%1-%2-%3")
                             .arg(header.start_us)
                             .arg(QCoreApplication::applicationPid())
                             .arg(++started_)
        + journal_suffix;
    std::shared_ptr<JournalFile> file = JournalFile::create(QDir(folder_).filePath(name));
    auto journal = std::make_unique<RecordingJournal>(file, syncer_, header.start_us);
    if (!file->append(journal_opening(header, note))) {
        QFile::remove(file->path());
        throw journal_error(QStringLiteral("Could not write %1.").arg(file->path()).toStdString());
    }
    syncer_.written(file);
    return journal;
}

OrphanScan JournalStore::find_orphans() const
{
    OrphanScan scan;
    const QDir folder(folder_);
    for (const QString& name : folder.entryList({QLatin1Char('*') + journal_suffix}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        std::shared_ptr<JournalFile> file;
        std::optional<JournalContents> contents;
        try {
            file = JournalFile::claim(path);
            if (!file)
                continue;  // a running program's
            contents = read_journal(file->read_all());
        } catch (const journal_error& error) {
            scan.unreadable.push_back(move_aside(path, QString::fromStdString(error.what())));
            continue;
        }
        if (!contents) {
            scan.unreadable.push_back(move_aside(path, QStringLiteral("It is not a recording journal.")));
            continue;
        }
        scan.readable.push_back({std::move(file), std::move(*contents)});
    }
    std::stable_sort(scan.readable.begin(), scan.readable.end(), [](const auto& a, const auto& b) {
        return a.contents.header.start_us < b.contents.header.start_us;
    });
    return scan;
}

void JournalStore::discard(OrphanedJournal& journal)
{
    QFile::remove(journal.file->path());
    journal.file->close();
    journal.file.reset();
}
