#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

// One journal file, open and locked (flock) until it is closed, so no other
// running copy of the program touches it. Writes and the close come from
// the owner's thread, flushes to disk also from the syncer's thread.
class JournalFile {
public:
    // A new file; throws journal_error naming it.
    static std::shared_ptr<JournalFile> create(const QString& path);
    // An existing file, or nothing when another process holds its lock.
    // Throws journal_error naming it when it cannot be opened.
    static std::shared_ptr<JournalFile> claim(const QString& path);

    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    const QString& path() const { return path_; }

    // Whole or not at all as far as this process can tell; false on failure.
    bool append(const QByteArray& bytes);
    // Throws journal_error.
    QByteArray read_all() const;
    // fdatasync; the folder, too, the first time, so the file's name lasts.
    void sync();
    // Releases the file and its lock; later flushes do nothing.
    void close();
    int sync_count() const { return syncs_.load(); }

private:
    JournalFile(QString path, int fd);

    QString path_;
    std::mutex closing_;  // a flush never meets a closed descriptor
    int fd_;
    std::atomic<bool> folder_synced_{false};
    std::atomic<int> syncs_{0};
};
