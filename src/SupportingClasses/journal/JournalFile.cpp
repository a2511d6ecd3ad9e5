#include "JournalFile.h"

#include "JournalError.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

journal_error failure(const QString& path, const char* step)
{
    return journal_error(QStringLiteral("%1 %2: %3")
                             .arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(errno)))
                             .toStdString());
}

}  // namespace

JournalFile::JournalFile(QString path, int fd)
    : path_(std::move(path))
    , fd_(fd)
{
}

JournalFile::~JournalFile()
{
    close();
}

void JournalFile::close()
{
    const std::lock_guard<std::mutex> lock(closing_);
    if (fd_ >= 0)
        ::close(fd_);  // releases the lock
    fd_ = -1;
}

std::shared_ptr<JournalFile> JournalFile::create(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw failure(path, "Could not create");
    // New and exclusive: nobody else can hold it yet.
    ::flock(fd, LOCK_EX | LOCK_NB);
    return std::shared_ptr<JournalFile>(new JournalFile(path, fd));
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
    return std::shared_ptr<JournalFile>(new JournalFile(path, fd));
}

bool JournalFile::append(const QByteArray& bytes)
{
    const char* at = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd_, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

QByteArray JournalFile::read_all() const
{
    QByteArray bytes;
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd_, buffer, sizeof(buffer), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw failure(path_, "Could not read");
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<int>(got));
        offset += got;
    }
}

void JournalFile::sync()
{
    const std::lock_guard<std::mutex> lock(closing_);
    if (fd_ < 0)
        return;
    ::fdatasync(fd_);
    if (!folder_synced_.exchange(true)) {
        const int folder =
            ::open(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    ++syncs_;
}
