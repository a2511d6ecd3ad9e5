/*
 * Puts a finished temporary file in the place of the real one. The calls build on each other:
 * write_target resolves the links, temporary_beside names a file in the resulting folder, since a
 * rename cannot cross file systems, and commit_replacement takes over once that file is written.
 * The rename divides the failures: before it they are thrown and the temporary is removed, after
 * it a failed folder flush is only reported.
 */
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

// Closes its descriptor on every way out, exceptions included. It cannot be copied, as two owners
// would close the same number twice.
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

int open_or_throw(const fs::path& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category());
    return fd;
}

// Flushed through a descriptor opened before the mode changes, so a mode
// without read permission (0200) does not keep the flush from reopening it.
void flush_with_mode_of(const fs::path& temporary, const fs::path& target)
{
    const FileDescriptor file(open_or_throw(temporary, O_RDONLY));
    if (::fsync(file.get()) != 0)
        throw std::system_error(errno, std::generic_category());
    struct stat existing;
    // Without an existing target stat fails and the temporary keeps the mode it was created with.
    // The mask drops the file type from st_mode and leaves the permission and special bits.
    if (::stat(target.c_str(), &existing) == 0 && ::fchmod(file.get(), existing.st_mode & 07777) != 0)
        throw std::system_error(errno, std::generic_category());
}

}  // namespace

fs::path write_target(const fs::path& path)
{
    fs::path target = path;
    for (int hops = 0;; ++hops) {
        std::error_code unknown;
        // A path that does not exist is no link either, so a new file, or the missing target of a
        // link, is returned as the place to write.
        if (!fs::is_symlink(target, unknown))
            return target;
        // After 40 links followed, one more is taken for a loop.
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
    // The process id keeps two running programs apart, the counter two saves within one, also
    // across threads.
    static std::atomic<unsigned> count{0};
    const std::string name =
        "." + target.filename().string() + ".caldrix-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
    return target.parent_path() / name;
}

void flush_folder_to_disk(const fs::path& folder)
{
    const FileDescriptor handle(open_or_throw(folder, O_RDONLY | O_DIRECTORY));
    if (::fsync(handle.get()) != 0)
        throw std::system_error(errno, std::generic_category());
}

std::optional<std::string> commit_replacement(const fs::path& temporary, const fs::path& target,
                                              const std::string& shown_path, const FolderFlush& flush_folder)
{
    try {
        // The contents must be on disk before the rename; otherwise a power cut could leave the
        // new name on a file whose data never arrived.
        flush_with_mode_of(temporary, target);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw std::system_error(errno, std::generic_category());
    } catch (const std::system_error& error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw failure(shown_path, std::strerror(error.code().value()));
    }
    try {
        // A bare file name has an empty parent path, which cannot be opened, so the current folder
        // is named instead.
        flush_folder(target.has_parent_path() ? target.parent_path() : fs::path("."));
    } catch (const std::system_error& error) {
        return "The file is saved, but its folder could not be flushed to disk ("
            + std::string(std::strerror(error.code().value())) + "): a power cut soon after may still lose it.";
    }
    return std::nullopt;
}
