#pragma once

#include "CellValue.h"
#include "DurableReplace.h"
#include "RowSource.h"
#include "WorkbookError.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SaveReport {
    std::size_t rows_written = 0;
    std::vector<std::string> added_sheets;         // where rows went that one sheet could not hold, e.g. "TempData (2)"
    std::optional<std::string> folder_flush_note;  // saved, but the folder's flush failed: why
};

// A copy of a template workbook being filled in: cells set, rows appended,
// then saved under a new name. What is not edited is saved as it was, its
// parts copied without being compressed again. Paths and texts are UTF-8.
class TemplateWorkbook {
public:
    // Throws workbook_error when the file is missing or no workbook.
    static TemplateWorkbook open(const std::string& path);

    TemplateWorkbook(TemplateWorkbook&&) noexcept;
    TemplateWorkbook& operator=(TemplateWorkbook&&) noexcept;
    ~TemplateWorkbook();

    // Throws workbook_error when the workbook has no sheet of that name.
    void select_sheet(const std::string& name);

    // On the selected sheet; an empty value clears the cell. Throws
    // workbook_error for a reference that is not a cell.
    void set_cell(const std::string& a1_reference, const CellValue& value);

    // Below the last row that holds a cell of the selected sheet (counted when
    // saving). The rows are read during save, so they must outlive it.
    // Rows past the sheet's last row go on to added sheets. Charts that plot
    // a range of this sheet starting at the first appended row are extended
    // to the last row written there, and their vertical value axes take the
    // bounds and title the rows ask for (RowSource::value_axis). Their lines
    // break where the rows say the sensor was away (RowSource::stretch_starts)
    // and a lone point gets a marker; the sheet holds the rows alone.
    void append_rows(const RowSource& rows);

    // Writes a temporary file beside path, flushes it to disk and renames it
    // over path, so a failed save or a power cut leaves no partial file and an
    // existing one untouched. A path that is a symbolic link is written
    // through to the link's target; the link stays. Throws workbook_error
    // naming the file. Once the file is renamed into place the save stands,
    // even when flushing its folder (flush_folder) failed. The workbook can
    // be saved again.
    SaveReport save(const std::string& path, const FolderFlush& flush_folder = flush_folder_to_disk);

private:
    struct State;
    explicit TemplateWorkbook(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};
