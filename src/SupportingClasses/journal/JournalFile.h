#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

// One journal file, open and locked (flock) until it is closed, so no other
// running copy of the program touches it. Writes and the close come from
// the owner's thread, flushes to disk also from the syncer's thread. The
// first write, flush or close error is kept: from then on the file is failed.
class JournalFile {
public:
    // A new file holding opening: made under a temporary name, locked, then
    // given its name, so no scan can claim it half made. Throws journal_error
    // naming it.
    static std::shared_ptr<JournalFile> create(const QString& path, const QByteArray& opening);
    // An existing file, or nothing when another process holds its lock.
    // Throws journal_error naming it when it cannot be opened.
    static std::shared_ptr<JournalFile> claim(const QString& path);
    // The name a journal has while it is made.
    static QString temporary_path(const QString& path);

    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    const QString& path() const { return path_; }

    // Whole or not at all: a write cut short is cut off again. False on failure.
    bool append(const QByteArray& bytes);
    // Up to most bytes from offset, 0 at the end; throws journal_error.
    std::size_t read_at(std::int64_t offset, char* into, std::size_t most) const;
    // fdatasync; the folder, too, the first time, so the file's name lasts.
    // Once a flush has failed, none is tried again: the kernel may have
    // dropped the pages it could not write and report success next time.
    void sync();
    // Releases the file and its lock; later flushes do nothing.
    void close();
    int sync_count() const { return syncs_.load(); }  // flushes that succeeded
    bool failed() const { return failed_.load(); }
    QString error() const;  // the first error, as a user can read it

private:
    JournalFile(QString path, int fd, std::int64_t size);
    void keep_error(const char* step);

    QString path_;
    std::mutex closing_;  // a flush never meets a closed descriptor
    int fd_;
    std::int64_t size_;  // of the whole records written
    std::atomic<bool> folder_synced_{false};
    std::atomic<int> syncs_{0};
    std::atomic<bool> flush_failed_{false};
    std::atomic<bool> failed_{false};
    mutable std::mutex error_mutex_;
    QString error_;
};
