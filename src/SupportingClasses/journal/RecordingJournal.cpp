/*
 * Turns each event of a running recording into a record and passes it to write, which appends it
 * to the file and tells the syncer. After a failure, later events only retry the failure record
 * until it is written. The journal ends either with remove, which deletes the file, or with
 * destruction, which syncs and closes it.
 */
#include "RecordingJournal.h"

#include "JournalFile.h"
#include "JournalSyncer.h"

#include <QFile>

RecordingJournal::RecordingJournal(std::shared_ptr<JournalFile> file, JournalSyncer& syncer, std::int64_t start_us)
    : file_(std::move(file))
    , syncer_(syncer)
    , start_us_(start_us)
{
}

RecordingJournal::~RecordingJournal()
{
    // remove has already closed the file and let it go.
    if (!file_)
        return;
    file_->sync();
    file_->close();
}

void RecordingJournal::append(const RecordedRow& row)
{
    // The row number advances even when write no longer stores the row.
    write(row_record(start_us_, rows_++, row));
}

void RecordingJournal::set_note(const QString& note)
{
    write(note_record(note));
}

void RecordingJournal::set_sensor(const RecordedSensor& sensor)
{
    write(sensor_record(sensor));
}

void RecordingJournal::append_alarm(const RecordedAlarm& alarm)
{
    write(alarm_record(start_us_, alarm));
}

void RecordingJournal::mark_saved(std::uint64_t row_count, std::int64_t last_saved_time_us)
{
    write(saved_record(start_us_, row_count, last_saved_time_us));
}

bool RecordingJournal::failed() const
{
    return stopped_ || (file_ && file_->failed());
}

QString RecordingJournal::failure() const
{
    return file_->error();
}

void RecordingJournal::write(const QByteArray& bytes)
{
    // stopped_ is tested first because file_ is null after remove. The failed test catches a flush
    // that went wrong on the syncer's thread since the last write.
    if (!stopped_ && !file_->failed() && file_->append(bytes)) {
        syncer_.written(file_);
        return;
    }
    stopped_ = true;
    // So the next start can tell that rows after this point were never
    // written; tried again with each later row while it cannot be written.
    if (!failure_noted_ && file_ && file_->append(failure_record(file_->error()))) {
        failure_noted_ = true;
        syncer_.written(file_);
    }
}

void RecordingJournal::remove()
{
    QFile::remove(file_->path());
    file_->close();
    file_.reset();
    stopped_ = true;  // nothing more goes to it
}

const QString& RecordingJournal::path() const
{
    return file_->path();
}

int RecordingJournal::sync_count() const
{
    return file_->sync_count();
}
