#pragma once

#include "CellValue.h"
#include "XlsxText.h"

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <vector>

struct CellRange {
    CellReference first;
    CellReference last;
};

// The XML of a sheet split where appended rows go: rows are streamed
// between head and tail, so the sheet is never whole in memory.
struct SheetFrame {
    std::string head;
    std::string tail;
};

// One worksheet part being edited: cells set in place, rows appended below
// the last row that holds a cell.
class SheetXml {
public:
    // Throws workbook_error when the part is no worksheet.
    SheetXml(const std::string& xml, const std::string& part, const std::string& archive_path);
    SheetXml(const SheetXml& other);
    SheetXml& operator=(const SheetXml&) = delete;

    // In column order beside what the row holds; a value replaces one that is
    // there, keeping its style; an empty value clears the cell.
    void set_cell(const CellReference& cell, const CellValue& value);

    // 0 when the sheet holds no cell.
    std::size_t last_used_row() const;

    // Style index per column from the column formats, "" where none is set.
    std::vector<std::string> column_styles() const;

    // The frame for rows that will occupy `appended` (none: no rows), with the
    // dimension covering them too. Formatting-only rows below the last used
    // row are dropped, as the appended rows take their places.
    SheetFrame frame(const std::optional<CellRange>& appended) const;

    // A sheet for rows that do not fit: this one's columns, views and rows,
    // without what refers to the original's relationships (drawings, the
    // chart) and not selected.
    SheetXml continuation() const;

    // The cells the sheet holds; none when it holds no cell.
    std::optional<CellRange> used_range() const;

private:
    pugi::xml_node sheet_data() const;

    pugi::xml_document document_;
    std::string prefix_;  // of the spreadsheet elements, such as "x:", usually ""
};
