#pragma once

#include "CellValue.h"

#include <cstddef>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How the test reader reads the XML of a sheet's rows and cells, apart from
// the package around them, so cell texts can be read back in memory too.

struct SheetCell {
    CellValue value;
    std::string style;  // the s attribute, "" when none
};
using SheetRow = std::map<std::size_t, SheetCell>;  // by column, A = 1

// Keeps white-space-only text, as cells hold it. Throws std::runtime_error.
pugi::xml_document parse_xml(std::string_view xml);

// The text of a <si> or <is> element: its <t>, or its runs put together.
std::string text_of_runs(const pugi::xml_node& node);

// One <row> element of a sheet part and its number; t="s" cells index
// shared_strings.
std::pair<std::size_t, SheetRow> read_row(std::string_view row_xml,
                                          const std::vector<std::string>& shared_strings = {});

// Undoes the _xHHHH_ escapes of cell text.
std::string decode_cell_text(std::string_view text);
