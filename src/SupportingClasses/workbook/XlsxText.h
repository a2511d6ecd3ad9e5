#pragma once

#include "CellValue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text forms of spreadsheet cells: escaped cell text, numbers, A1
// references and the XML of cells and rows.

constexpr std::size_t xlsx_max_rows = 1048576;
constexpr std::size_t xlsx_max_columns = 16384;

// Appends text as element content: XML-escaped, with the characters XML 1.0
// cannot hold (and CR, which parsers turn into LF) written as _xHHHH_, a
// literal "_xHHHH_" guarded as "_x005F_xHHHH_", and malformed UTF-8 replaced
// by U+FFFD, so that any input leaves the part well-formed.
void append_cell_text(std::string& out, std::string_view utf8);

// Appends the shortest form that reads back to the same double, whatever the locale.
void append_number(std::string& out, double value);

// Columns count from 1: 1 is "A", 16384 is "XFD".
std::string column_name(std::size_t column);

struct CellReference {
    std::size_t row = 0;     // from 1
    std::size_t column = 0;  // from 1
};

// "B12" or "$B$12"; nothing when malformed or outside the sheet.
std::optional<CellReference> parse_cell_reference(std::string_view a1);

std::string format_cell_reference(const CellReference& cell);

// Writes cells and rows; a cell takes the style of its column, as a cell
// typed into a formatted column would.
class CellXmlWriter {
public:
    // column_styles[c - 1] is the style index of column c ("" for none).
    explicit CellXmlWriter(std::vector<std::string> column_styles);

    // Appends nothing for an empty value. A number that is not finite is
    // written as the text "nan", "inf" or "-inf": a number cell cannot hold it.
    void append_cell(std::string& out, const CellReference& cell, const CellValue& value) const;

    // Cells in column order from A; a row without any value is left out.
    void append_row(std::string& out, std::size_t row, const std::vector<CellValue>& cells) const;

private:
    void append_cell_in_row(std::string& out, std::size_t column, std::string_view row, const CellValue& value) const;

    std::vector<std::string> column_styles_;
    std::vector<std::string> column_names_;  // cached: rows are written by the million
};
