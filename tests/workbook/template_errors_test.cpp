/*
 * Provokes failures while opening, selecting, addressing a cell and saving, and checks that each
 * arrives as a workbook_error, with a message that names the file or sheet where one is involved.
 * The save test runs several failures on one workbook and one folder, then compares the folder
 * with its state before the first. Its order matters: the source that throws is appended last,
 * because it stays in the workbook and would make every later save fail too.
 */
#include "PackageWriter.h"
#include "TemplateWorkbook.h"
#include "WorkbookFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <sys/resource.h>

namespace {

// Gives the message of the workbook_error, or "opened" if there was none. Any other exception
// passes through and fails the test.
std::string open_failure(const std::string& path)
{
    try {
        TemplateWorkbook::open(path);
    } catch (const workbook_error& error) {
        return error.what();
    }
    return "opened";
}

TEST(TemplateWorkbookErrors, TemplateThatIsMissingOrNoWorkbookIsRefusedByName)
{
    TempFolder folder;
    write_file(folder.file("notes.txt"), "not a zip at all");
    write_package(folder.file("other.zip"), {{"readme.txt", "hello"}});
    // A zip whose content types part breaks off in the middle of a tag, so the package opens but
    // its XML does not parse.
    write_package(folder.file("broken.xlsx"), {{"[Content_Types].xml", "<Types"}});
    for (const char* name : {"missing.xlsx", "notes.txt", "other.zip", "broken.xlsx"}) {
        const std::string reason = open_failure(folder.file(name));
        EXPECT_NE(reason, "opened") << name;
        EXPECT_NE(reason.find(folder.file(name)), std::string::npos) << reason;
    }
    EXPECT_NE(open_failure(folder.file("notes.txt")).find("not a workbook"), std::string::npos);
}

TEST(TemplateWorkbookErrors, MissingSheetOrBadReferenceIsRefused)
{
    TemplateWorkbook workbook = TemplateWorkbook::open(shipped_template());
    try {
        workbook.select_sheet("TempDat");
        FAIL() << "selected a sheet that is not there";
    } catch (const workbook_error& error) {
        EXPECT_NE(std::string(error.what()).find("\"TempDat\""), std::string::npos) << error.what();
    }
    // A refused name leaves the workbook usable. With a valid sheet selected, the throw below is
    // down to the reference, which has its digit before its letter.
    workbook.select_sheet("TempData");
    EXPECT_THROW(workbook.set_cell("1B", std::string("x")), workbook_error);
}

// Makes writes past a few kilobytes fail as on a full disk.
class FullDisk {
public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process; when it is ignored, the write returns an error that
        // the code under test can handle.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit drops, to 16384 bytes. The hard limit stays, so the destructor may
        // raise the soft one again without privileges. The limit holds for the whole process, so
        // keep the object's scope short.
        limit.rlim_cur = 16 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        // The limit goes back first: with the old handler in place under the low limit, a large
        // write could end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

// Announces 100000 rows but throws at index 5000, so the failure comes with the sheet partly
// written. It throws a plain runtime_error, which save has to turn into a workbook_error because
// the test catches nothing else.
class FailingRows final : public RowSource {
public:
    std::size_t row_count() const override { return 100000; }
    void fill_row(std::size_t index, std::vector<CellValue>& cells) const override
    {
        if (index == 5000)
            throw std::runtime_error("the recording went away");
        cells = {std::string("t"), 1.0, 2.0, std::string("C")};
    }
};

// A failed save leaves the folder as it was: no partial file, no temporary
// file, an existing target untouched, and says why, naming the file.
TEST(TemplateWorkbookErrors, FailedSaveLeavesNothingBehindAndTheOldFileUntouched)
{
    TempFolder folder;
    write_file(folder.file("existing.xlsx"), "the earlier save");
    std::filesystem::create_directory(folder.file("a folder.xlsx"));
    // Taken after the setup, so it includes the old file and the folder that stands in the way of
    // a target.
    const auto listing = folder.listing();
    // Enough rows for the saved file to pass the limit that FullDisk sets.
    TableRows rows(recording(20000));
    TemplateWorkbook workbook = TemplateWorkbook::open(shipped_template());
    workbook.select_sheet("TempData");
    workbook.append_rows(rows);

    const auto failure = [&](const std::string& target) {
        try {
            workbook.save(target);
        } catch (const workbook_error& error) {
            return std::string(error.what());
        }
        return std::string("saved");
    };
    // A folder that does not exist, a folder where the file should go, and a file used as a
    // folder.
    for (const std::string& target : {folder.file("no such folder/saved.xlsx"), folder.file("a folder.xlsx"),
                                      folder.file("existing.xlsx/saved.xlsx")}) {
        const std::string reason = failure(target);
        EXPECT_NE(reason.find("\"" + target + "\""), std::string::npos) << reason;
    }
    {
        // The block ends the limit before the next save, which must fail because of its rows and
        // not the disk.
        const FullDisk full;
        EXPECT_NE(failure(folder.file("existing.xlsx")).find("existing.xlsx"), std::string::npos);
    }
    // Appending succeeds and the throw comes during save: rows are fetched only then, so a source
    // must live until save returns.
    FailingRows failing;
    workbook.append_rows(failing);
    EXPECT_NE(failure(folder.file("existing.xlsx")).find("the recording went away"), std::string::npos);

    EXPECT_EQ(folder.listing(), listing);
    EXPECT_EQ(file_bytes(folder.file("existing.xlsx")), "the earlier save");
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("a folder.xlsx")));
}

}  // namespace
