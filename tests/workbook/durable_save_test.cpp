#include "DurableReplace.h"
#include "TemplateWorkbook.h"
#include "WorkbookFixtures.h"
#include "XlsxReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

SaveReport save_rows(const std::string& target, std::size_t count, const FolderFlush& flush = flush_folder_to_disk)
{
    TableRows rows(recording(count));
    TemplateWorkbook workbook = TemplateWorkbook::open(shipped_template());
    workbook.select_sheet("TempData");
    workbook.append_rows(rows);
    return workbook.save(target, flush);
}

std::string read_file(const std::string& path)
{
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

unsigned mode_of(const std::string& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

void failing_flush(const fs::path&)
{
    throw std::system_error(EIO, std::generic_category());
}

// Runs a case as an ordinary user, who owns the folder: root passes every
// permission check whatever a file's mode, so a case about modes would not
// show a fault there. Returns the case's status (0: it did what it should).
int as_folder_owner(const TempFolder& folder, const std::function<int()>& run_case)
{
    if (::geteuid() != 0)
        return run_case();
    constexpr uid_t nobody = 65534;
    if (::chown(folder.path().c_str(), nobody, nobody) != 0)
        return 10;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::setgid(nobody) == 0 && ::setuid(nobody) == 0 ? run_case() : 11);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 12;
}

std::size_t saved_rows(const std::string& path)
{
    std::size_t count = 0;
    for (const auto& [reference, cell] : XlsxReader(path).cells("TempData"))
        count += reference[0] == 'D' && cell.value == CellValue(std::string("\u00b0C")) ? 1 : 0;
    return count;
}

// Saving onto a symbolic link (or a chain of them, relative or absolute)
// changes the file at the end of the chain; each link stays a link.
TEST(DurableSave, ALinkIsWrittenThroughAndStays)
{
    TempFolder folder;
    fs::create_directory(folder.file("data"));
    write_file(folder.file("data/book.xlsx"), "an earlier file");
    ::chmod(folder.file("data/book.xlsx").c_str(), 0640);
    fs::create_symlink("data/book.xlsx", folder.file("relative.xlsx"));
    fs::create_symlink(folder.file("relative.xlsx"), folder.file("absolute.xlsx"));

    save_rows(folder.file("absolute.xlsx"), 3);
    EXPECT_TRUE(fs::is_symlink(folder.file("absolute.xlsx")));
    EXPECT_TRUE(fs::is_symlink(folder.file("relative.xlsx")));
    EXPECT_EQ(saved_rows(folder.file("data/book.xlsx")), 3u);
    EXPECT_EQ(fs::status(folder.file("data/book.xlsx")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folder.listing(), (std::vector<std::string>{"absolute.xlsx", "data", "relative.xlsx"}));

    // A dangling link gets its target made.
    fs::create_symlink("data/new.xlsx", folder.file("dangling.xlsx"));
    save_rows(folder.file("dangling.xlsx"), 2);
    EXPECT_TRUE(fs::is_symlink(folder.file("dangling.xlsx")));
    EXPECT_EQ(saved_rows(folder.file("data/new.xlsx")), 2u);
    // No temporary file is left beside either.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("data")), fs::directory_iterator()), 2);
}

TEST(DurableSave, ALoopOfLinksIsRefusedByName)
{
    TempFolder folder;
    fs::create_symlink("b.xlsx", folder.file("a.xlsx"));
    fs::create_symlink("a.xlsx", folder.file("b.xlsx"));
    try {
        save_rows(folder.file("a.xlsx"), 1);
        FAIL() << "saved through a loop";
    } catch (const workbook_error& error) {
        EXPECT_NE(std::string(error.what()).find(folder.file("a.xlsx")), std::string::npos) << error.what();
    }
    EXPECT_EQ(folder.listing(), (std::vector<std::string>{"a.xlsx", "b.xlsx"}));
}

// The replacement as a user's file meets it: an existing target keeps its
// mode (even one without read permission), a failed rename leaves the target
// as it was, and once the rename succeeded a failed folder flush is a note on
// a save that stands.
TEST(DurableSave, ReplacementKeepsModesFailsOnlyBeforeTheRenameAndNotesAFailedFlush)
{
    for (const unsigned mode : {0200u, 0644u, 0600u}) {
        SCOPED_TRACE(mode);
        TempFolder folder;
        const std::string target = folder.file("book.xlsx");
        const int status = as_folder_owner(folder, [&] {
            write_file(target, "old");
            ::chmod(target.c_str(), mode);
            const fs::path temporary = temporary_beside(target);
            write_file(temporary, "new");
            try {
                return commit_replacement(temporary, target, target) ? 1 : 0;
            } catch (const workbook_error& error) {
                std::cerr << error.what() << "\n";
                return 2;
            }
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(mode_of(target), mode);
        EXPECT_EQ(read_file(target), "new");
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"book.xlsx"});
    }

    {
        SCOPED_TRACE("rename fails: the target is a folder with a file in it");
        TempFolder folder;
        fs::create_directory(folder.file("book.xlsx"));
        write_file(folder.file("book.xlsx/kept"), "kept");
        const fs::path temporary = temporary_beside(folder.file("book.xlsx"));
        write_file(temporary, "new");
        bool flushed = false;
        try {
            commit_replacement(temporary, folder.file("book.xlsx"), "shown.xlsx",
                               [&](const fs::path&) { flushed = true; });
            ADD_FAILURE() << "renamed over a folder";
        } catch (const workbook_error& error) {
            EXPECT_NE(std::string(error.what()).find("shown.xlsx"), std::string::npos) << error.what();
        }
        EXPECT_FALSE(flushed);
        EXPECT_EQ(read_file(folder.file("book.xlsx/kept")), "kept");
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"book.xlsx"});
    }

    {
        SCOPED_TRACE("the folder flush fails after the rename");
        TempFolder folder;
        write_file(folder.file("book.xlsx"), "old");
        const fs::path temporary = temporary_beside(folder.file("book.xlsx"));
        write_file(temporary, "new");
        const std::optional<std::string> note =
            commit_replacement(temporary, folder.file("book.xlsx"), "shown.xlsx", failing_flush);
        ASSERT_TRUE(note);
        EXPECT_NE(note->find(std::strerror(EIO)), std::string::npos) << *note;
        EXPECT_EQ(read_file(folder.file("book.xlsx")), "new");
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"book.xlsx"});
    }
}

// The whole save reports the note of a failed folder flush, with the
// workbook complete in place.
TEST(DurableSave, AWorkbookWhoseFolderFlushFailedIsSavedWithANote)
{
    TempFolder folder;
    const SaveReport flushed = save_rows(folder.file("book.xlsx"), 4);
    EXPECT_FALSE(flushed.folder_flush_note);
    const SaveReport unflushed = save_rows(folder.file("book.xlsx"), 5, failing_flush);
    ASSERT_TRUE(unflushed.folder_flush_note);
    EXPECT_EQ(saved_rows(folder.file("book.xlsx")), 5u);
}

}  // namespace
