#pragma once

#include "RowSource.h"

#include <optional>
#include <string>
#include <vector>

// A folder of its own for each test, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> listing() const;  // file names, sorted

private:
    std::string path_;
};

using Table = std::vector<std::vector<CellValue>>;

class TableRows final : public RowSource {
public:
    explicit TableRows(Table rows, std::optional<ValueAxis> axis = std::nullopt,
                       std::vector<std::size_t> stretch_starts = {});
    std::size_t row_count() const override { return rows_.size(); }
    void fill_row(std::size_t index, std::vector<CellValue>& cells) const override { cells = rows_[index]; }
    std::optional<ValueAxis> value_axis() const override { return axis_; }
    std::vector<std::size_t> stretch_starts() const override { return stretch_starts_; }

private:
    Table rows_;
    std::optional<ValueAxis> axis_;
    std::vector<std::size_t> stretch_starts_;
};

// Rows as the window saves them: time text, seconds, temperature, unit.
Table recording(std::size_t count, const std::string& unit = "\u00b0C");

// The axis the window asks for: the range of the temperatures (column C)
// and a title with the unit of the first row (column D).
ValueAxis temperature_axis(const Table& rows);

std::string shipped_template();
std::string file_bytes(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// A workbook of one sheet "TempData" with this sheet part, and no chart.
void write_plain_workbook(const std::string& path, const std::string& sheet_xml);

// The <worksheet> around the given sheetData content.
std::string worksheet(const std::string& sheet_data);
