#include "RecordingJournal.h"

#include "JournalFile.h"
#include "JournalSyncer.h"

#include <QFile>

RecordingJournal::RecordingJournal(std::shared_ptr<JournalFile> file, JournalSyncer& syncer, std::int64_t start_us)
    : file_(std::move(file))
    , syncer_(syncer)
    , previous_time_us_(start_us)
{
}

RecordingJournal::~RecordingJournal()
{
    if (!file_)
        return;
    if (!failed_)
        file_->sync();
    file_->close();
}

void RecordingJournal::append(const RecordedRow& row)
{
    write(row_record(previous_time_us_, row));
    previous_time_us_ = row.time_us();
}

void RecordingJournal::set_note(const QString& note)
{
    write(note_record(note));
}

void RecordingJournal::write(const QByteArray& bytes)
{
    if (failed_)
        return;
    failed_ = !file_->append(bytes);
    if (!failed_)
        syncer_.written(file_);
}

void RecordingJournal::remove()
{
    QFile::remove(file_->path());
    file_->close();
    file_.reset();
    failed_ = true;  // nothing more goes to it
}

const QString& RecordingJournal::path() const
{
    return file_->path();
}

int RecordingJournal::sync_count() const
{
    return file_->sync_count();
}
