#include "TemplateWorkbook.h"
#include "WorkbookFixtures.h"
#include "XlsxReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

void save_rows(const std::string& target, std::size_t count)
{
    TableRows rows(recording(count));
    TemplateWorkbook workbook = TemplateWorkbook::open(shipped_template());
    workbook.select_sheet("TempData");
    workbook.append_rows(rows);
    workbook.save(target);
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

}  // namespace
