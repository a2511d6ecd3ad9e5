/*
 * Keeps one sensor's unacknowledged readings both in a deque and in a file that is only appended
 * to between rewrites. append() writes a reading and gives its seq; acknowledge() moves cursor_
 * forward, and the limits move it too by dropping the oldest. The deque starts at the seq right
 * after cursor_, so a change to one must be matched in the other. Dead records pile up in the file
 * until store_cursor() finds a rewrite worth its cost. The constructor ends in a rewrite too, and
 * lets its failure reach the caller.
 */
#include "Outbox.h"

#include "DurableReplace.h"
#include "JournalError.h"
#include "JournalFile.h"
#include "JournalSyncer.h"
#include "WorkbookError.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

// The cursor is stored once this many readings were acknowledged, and when
// none waits: a crash sends at most this many again.
constexpr std::uint64_t cursor_store_step = 64;
// Acknowledged bytes are rewritten away once they outweigh the rest and this.
constexpr std::int64_t compaction_floor = 1024 * 1024;

QByteArray whole_file(const JournalFile& file)
{
    // Each read starts at the offset reached so far, so a short read is simply followed by the
    // next; a read of no bytes ends the loop.
    QByteArray bytes;
    char buffer[65536];
    for (std::size_t got; (got = file.read_at(bytes.size(), buffer, sizeof(buffer))) > 0;)
        bytes.append(buffer, static_cast<int>(got));
    return bytes;
}

}  // namespace

Outbox::Outbox(const QString& folder, const QString& serial, JournalSyncer& syncer, OutboxLimits limits,
               std::ostream& errors)
    : serial_(serial)
    , path_(QDir(folder).filePath(topic_level(serial) + QStringLiteral(".outbox")))
    , syncer_(syncer)
    , limits_(limits)
    , errors_(errors)
{
    if (!QDir().mkpath(folder))
        throw journal_error(QStringLiteral("Could not make the folder %1").arg(folder).toStdString());
    OutboxContents contents;
    if (QFile::exists(path_)) {
        file_ = JournalFile::claim(path_);
        if (!file_)
            throw journal_error(QStringLiteral("%1 is used by another running program").arg(path_).toStdString());
        const std::optional<OutboxContents> read = read_outbox(whole_file(*file_));
        if (read && read->serial == serial) {
            contents = *read;
        } else {
            // An earlier file set aside is removed first, because QFile::rename does not
            // overwrite. contents keeps its defaults, so cursor_ becomes 0 and the next seq 1.
            const QString aside = path_ + QStringLiteral(".unreadable");
            QFile::remove(aside);
            QFile::rename(path_, aside);
            errors_ << "caldrix: outbox " << path_.toStdString() << " is unreadable, moved to " << aside.toStdString()
                    << "; its sensor's seqs start again\n";
        }
    }
    name_ = contents.name;
    cursor_ = contents.acknowledged_through;
    // With first_seq 10, five readings and 12 acknowledged, next_seq_ is 15 and readings 13 and 14
    // wait. An acknowledgement beyond the readings, say 20, makes it 21, so no acknowledged seq is
    // given out again.
    next_seq_ = std::max(contents.first_seq + contents.readings.size(), cursor_ + 1);
    last_t_ms_ = contents.readings.empty() ? contents.base_t_ms : contents.readings.back().t_ms;
    for (std::size_t i = 0; i < contents.readings.size(); ++i)
        if (contents.first_seq + i > cursor_)
            pending_.push_back(contents.readings[i]);
    // A fresh file: no torn tail to write after, nothing acknowledged kept.
    rewrite();
}

Outbox::~Outbox()
{
    // Now, not when the syncer lets go of it: the outbox may be opened again at once.
    file_->close();
}

std::uint64_t Outbox::append(std::int64_t t_ms, double celsius, Alarm alarm)
{
    // The record holds the step from the reading before, so it is made before last_t_ms_ moves on.
    const QByteArray record = outbox_reading_record(last_t_ms_, t_ms, celsius, alarm);
    pending_.push_back(OutboxEntry{t_ms, celsius, alarm, static_cast<std::uint8_t>(record.size())});
    pending_bytes_ += record.size();
    last_t_ms_ = t_ms;
    write(record);
    const std::uint64_t seq = next_seq_++;
    keep_within_limits();
    return seq;
}

void Outbox::set_name(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    write(outbox_name_record(name));
}

void Outbox::acknowledge(std::uint64_t seq)
{
    // A repeat, a dropped seq or one not given out yet changes nothing.
    if (seq <= cursor_ || seq >= next_seq_)
        return;
    // With cursor_ at 4, an acknowledgement of 6 waits in the set; when 5 comes, the loop takes
    // both and cursor_ ends at 6.
    acknowledged_ahead_.insert(seq);
    while (!acknowledged_ahead_.empty() && *acknowledged_ahead_.begin() == cursor_ + 1) {
        acknowledged_ahead_.erase(acknowledged_ahead_.begin());
        pending_bytes_ -= pending_.front().bytes;
        pending_.pop_front();
        ++cursor_;
    }
    if (cursor_ >= stored_cursor_ + cursor_store_step || pending_.empty())
        store_cursor();
}

std::optional<OutboxReading> Outbox::reading(std::uint64_t seq) const
{
    if (seq <= cursor_ || seq >= next_seq_)
        return std::nullopt;
    const OutboxEntry& entry = pending_[seq - cursor_ - 1];
    return OutboxReading{seq, entry.t_ms, entry.celsius, entry.alarm};
}

void Outbox::write(const QByteArray& bytes)
{
    // Counted even when nothing reaches the disk, so size_ still grows towards the next rewrite;
    // one that succeeds puts the waiting readings on disk and clears failed_.
    size_ += bytes.size();
    // Nothing is appended after a failed write: a reader counts seqs and times from the records
    // before, so a gap would shift those that follow.
    if (failed_)
        return;
    if (!file_->append(bytes)) {
        failed_ = true;
        errors_ << "caldrix: could not write the outbox " << path_.toStdString()
                << "; its readings are kept in memory only\n";
        return;
    }
    syncer_.written(file_);
}

void Outbox::store_cursor()
{
    if (cursor_ == stored_cursor_)
        return;
    write(outbox_acknowledgement_record(cursor_));
    stored_cursor_ = cursor_;
    compact_when_worth_it();
}

void Outbox::keep_within_limits()
{
    // Age is measured against the latest reading, not the clock. The search stops at the first
    // reading young enough, so an older time behind it stays for now.
    const std::int64_t oldest_kept_ms = last_t_ms_ - limits_.max_age_ms;
    const auto too_old = std::find_if(pending_.begin(), pending_.end(),
                                      [&](const OutboxEntry& entry) { return entry.t_ms >= oldest_kept_ms; });
    drop_oldest(static_cast<std::size_t>(too_old - pending_.begin()), "older than the outbox keeps");
    if (opening_bytes_ + pending_bytes_ <= limits_.max_bytes)
        return;
    // Down to nine tenths, so a full outbox drops and rewrites now and then, not at every reading.
    std::size_t count = 0;
    // With the default limit of 104857600 bytes the loop goes on until 94371840 or fewer are left.
    std::int64_t bytes = opening_bytes_ + pending_bytes_;
    while (count < pending_.size() && bytes > limits_.max_bytes / 10 * 9)
        bytes -= pending_[count++].bytes;
    drop_oldest(count, "beyond the outbox's size");
}

void Outbox::drop_oldest(std::size_t count, const char* why)
{
    if (count == 0)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        pending_bytes_ -= pending_.front().bytes;
        pending_.pop_front();
    }
    cursor_ += count;
    dropped_ += count;
    // A seq left at or below cursor_ would stay first in the set, never equal cursor_ + 1, and
    // keep acknowledge() from advancing.
    acknowledged_ahead_.erase(acknowledged_ahead_.begin(), acknowledged_ahead_.upper_bound(cursor_));
    errors_ << "caldrix: dropped the " << count << " oldest unsent readings of " << serial_.toStdString() << ", " << why
            << " (" << dropped_ << " so far)\n";
    // Stored without waiting for the step, or a restart would bring the dropped readings back.
    store_cursor();
}

void Outbox::compact_when_worth_it()
{
    const std::int64_t live = opening_bytes_ + pending_bytes_;
    // With 3 MiB live, a rewrite waits for more than 3 MiB of dead bytes; with 100 KiB live, for
    // more than 1 MiB, or a quarter of max_bytes if that is less. A file over max_bytes is
    // rewritten whatever the balance.
    const std::int64_t floor = std::min(compaction_floor, limits_.max_bytes / 4);
    if (size_ - live <= std::max(floor, live) && size_ <= limits_.max_bytes)
        return;
    try {
        rewrite();
    } catch (const journal_error& error) {
        errors_ << "caldrix: could not rewrite the outbox: " << error.what() << '\n';  // it goes on growing
    }
}

void Outbox::rewrite()
{
    const QString temporary = path_ + QStringLiteral(".new");
    QFile::remove(temporary);  // left by a crash while rewriting; this outbox is locked by us
    // With nothing waiting the base is last_t_ms_, because the next append() steps from there.
    // Otherwise it is the first waiting reading's own time, whose step becomes zero.
    const std::int64_t base_t_ms = pending_.empty() ? last_t_ms_ : pending_.front().t_ms;
    // The first seq carries the cursor: read_outbox() takes everything before it as acknowledged.
    const QByteArray opening = outbox_opening(serial_, cursor_ + 1, base_t_ms) + outbox_name_record(name_);
    std::shared_ptr<JournalFile> file = JournalFile::create(temporary, opening);
    opening_bytes_ = opening.size();
    QByteArray bytes;
    std::int64_t written = opening.size();
    std::int64_t previous_t_ms = base_t_ms;
    pending_bytes_ = 0;
    for (OutboxEntry& entry : pending_) {
        const QByteArray record = outbox_reading_record(previous_t_ms, entry.t_ms, entry.celsius, entry.alarm);
        entry.bytes = static_cast<std::uint8_t>(record.size());
        pending_bytes_ += record.size();
        previous_t_ms = entry.t_ms;
        bytes += record;
        // Written in pieces of about 1 MiB, so a large outbox is not held in memory a second time
        // as one block.
        if (bytes.size() >= 1024 * 1024) {
            if (!file->append(bytes))
                throw journal_error(QStringLiteral("Could not write %1").arg(temporary).toStdString());
            written += bytes.size();
            bytes.clear();
        }
    }
    if (!file->append(bytes))
        throw journal_error(QStringLiteral("Could not write %1").arg(temporary).toStdString());
    written += bytes.size();
    // Turned into a journal_error, the type compact_when_worth_it() catches.
    try {
        commit_replacement(temporary.toStdString(), path_.toStdString(), path_.toStdString());
    } catch (const workbook_error& error) {
        throw journal_error(error.what());
    }
    // The old file is let go only once the new one has its name; there is none yet when the
    // constructor makes a new outbox.
    if (file_)
        file_->close();  // and its lock
    file_ = std::move(file);
    size_ = written;
    stored_cursor_ = cursor_;
    failed_ = false;
}
