#include "DurableReplace.h"

#include "WorkbookError.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int most_links_followed = 40;  // as the kernel's own limit

workbook_error failure(const std::string& shown_path, const std::string& reason)
{
    return workbook_error("Could not save \"" + shown_path + "\": " + reason + ".");
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void sync_path(const fs::path& path, int flags)
{
    const FileDescriptor file(::open(path.c_str(), flags | O_CLOEXEC));
    if (file.get() < 0 || ::fsync(file.get()) != 0)
        throw std::system_error(errno, std::generic_category());
}

}  // namespace

fs::path write_target(const fs::path& path)
{
    fs::path target = path;
    for (int hops = 0;; ++hops) {
        std::error_code unknown;
        if (!fs::is_symlink(target, unknown))
            return target;
        if (hops == most_links_followed)
            throw failure(path.string(), "its symbolic links lead round in a loop");
        const fs::path link = fs::read_symlink(target, unknown);
        if (unknown)
            return target;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
}

fs::path temporary_beside(const fs::path& target)
{
    static std::atomic<unsigned> count{0};
    const std::string name =
        "." + target.filename().string() + ".caldrix-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
    return target.parent_path() / name;
}

void commit_replacement(const fs::path& temporary, const fs::path& target, const std::string& shown_path)
{
    try {
        struct stat existing;
        if (::stat(target.c_str(), &existing) == 0 && ::chmod(temporary.c_str(), existing.st_mode & 07777) != 0)
            throw std::system_error(errno, std::generic_category());
        sync_path(temporary, O_RDONLY);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw std::system_error(errno, std::generic_category());
    } catch (const std::system_error& error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw failure(shown_path, std::strerror(error.code().value()));
    }
    // The new name is in place; only its lasting through a power cut is left.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    try {
        sync_path(folder, O_RDONLY | O_DIRECTORY);
    } catch (const std::system_error& error) {
        throw failure(shown_path,
                      std::string("the folder could not be flushed to disk: ") + std::strerror(error.code().value()));
    }
}
