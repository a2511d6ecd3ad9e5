/*
 * Makes, claims, extends and flushes one locked file through POSIX calls. create() and claim()
 * hand out an object only once they hold the lock; append() then moves size_ past each whole
 * write, and close() gives up descriptor and lock together. append() and read_at() use the
 * descriptor without taking closing_, so neither may run at the same time as close(). Failures in
 * create(), claim() and read_at() are thrown, while those of append(), sync() and close() are kept
 * by keep_error().
 */
#include "JournalFile.h"

#include "JournalError.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Reads errno, so it has to be called right after the failed step, before any clean-up call can
// change it.
QString failure_text(const QString& path, const char* step)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(errno)));
}

journal_error failure(const QString& path, const char* step)
{
    return journal_error(failure_text(path, step).toStdString());
}

bool write_whole(int fd, const char* at, std::size_t left)
{
    // write() may take only a part, so the loop goes on from where it stopped. A result of 0
    // counts as failure, or the loop might never end.
    while (left > 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Gives from the name to, unless to exists. Folders that cannot rename so
// (NFS) can still make a second name and drop the first.
bool rename_without_replacing(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL means that the flag is not supported here; any other error, such as an existing name,
    // is final. link() also fails on an existing name, so nothing is replaced this way either.
    return errno == EINVAL && ::link(from, to) == 0 && ::unlink(from) == 0;
}

}  // namespace

JournalFile::JournalFile(QString path, int fd, std::int64_t size)
    : path_(std::move(path))
    , fd_(fd)
    , size_(size)
{
}

JournalFile::~JournalFile()
{
    close();
}

QString JournalFile::temporary_path(const QString& path)
{
    return path + QStringLiteral(".new");
}

void JournalFile::keep_error(const char* step)
{
    const QString text = failure_text(path_, step);
    const std::lock_guard<std::mutex> lock(error_mutex_);
    // failed_ turns true and error_ is filled under one lock, so a thread that sees failed() and
    // then asks for error() waits for the text.
    if (!failed_.exchange(true))
        error_ = text;
}

QString JournalFile::error() const
{
    const std::lock_guard<std::mutex> lock(error_mutex_);
    return error_;
}

void JournalFile::close()
{
    // Waits for a running sync(). Setting fd_ to -1 makes a second close, such as the
    // destructor's, do nothing.
    const std::lock_guard<std::mutex> lock(closing_);
    if (fd_ >= 0 && ::close(fd_) != 0)  // releases the lock either way
        keep_error("Could not close");
    fd_ = -1;
}

std::shared_ptr<JournalFile> JournalFile::create(const QString& path, const QByteArray& opening)
{
    const QString temporary = temporary_path(path);
    const QByteArray temporary_name = QFile::encodeName(temporary);
    // O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep
    // the flock held after close().
    const int fd = ::open(temporary_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw failure(temporary, "Could not create");
    // Locked before it has the name a scan looks for; never replaces a journal.
    const bool made = ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && write_whole(fd, opening.constData(), static_cast<std::size_t>(opening.size()))
        && rename_without_replacing(temporary_name.constData(), QFile::encodeName(path).constData());
    if (!made) {
        const journal_error error = failure(path, "Could not create");
        ::unlink(temporary_name.constData());
        ::close(fd);
        throw error;
    }
    return std::shared_ptr<JournalFile>(new JournalFile(path, fd, opening.size()));
}

std::shared_ptr<JournalFile> JournalFile::claim(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw failure(path, "Could not open");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Moves the write position to the end as well, so append() continues after what the file
    // already holds.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    return std::shared_ptr<JournalFile>(new JournalFile(path, fd, size < 0 ? 0 : size));
}

bool JournalFile::append(const QByteArray& bytes)
{
    // size_ grows only after a full write, so it is the length to cut back to: if 1000 bytes stand
    // and a 23-byte record stops after 10, the file returns from 1010 to 1000.
    if (!write_whole(fd_, bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        keep_error("Could not write");
        // A part of a record would read as a torn end; whole records after it could not follow.
        if (::ftruncate(fd_, size_) == 0)
            ::lseek(fd_, size_, SEEK_SET);
        return false;
    }
    size_ += bytes.size();
    return true;
}

std::size_t JournalFile::read_at(std::int64_t offset, char* into, std::size_t most) const
{
    for (;;) {
        // pread() leaves the file position alone, so reading never moves the place where append()
        // writes.
        const ssize_t got = ::pread(fd_, into, most, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw failure(path_, "Could not read");
        return static_cast<std::size_t>(got);
    }
}

void JournalFile::sync()
{
    const std::lock_guard<std::mutex> lock(closing_);
    if (fd_ < 0 || flush_failed_)
        return;
    bool flushed = ::fdatasync(fd_) == 0;
    if (!flushed)
        keep_error("Could not flush");
    if (flushed && !folder_synced_) {
        const int folder =
            ::open(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        flushed = folder >= 0 && ::fsync(folder) == 0;
        if (!flushed)
            keep_error("Could not flush the folder of");
        if (folder >= 0 && ::close(folder) != 0 && flushed) {
            flushed = false;
            keep_error("Could not flush the folder of");
        }
        folder_synced_ = flushed;
    }
    // A failure of either the file's or the folder's flush ends flushing for good.
    flush_failed_ = !flushed;
    if (flushed)
        ++syncs_;
}
