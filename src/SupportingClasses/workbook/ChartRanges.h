#pragma once

#include "XlsxText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Makes a chart follow the rows appended to a sheet: every range of that
// sheet in the chart part ("TempData!$B$3:$B$3") that starts at first_row is
// extended to end at last_row. Only those row numbers change; nothing when
// no range does, so the part can be kept as it is.
std::optional<std::string> extend_chart_ranges(std::string_view chart_xml, std::string_view sheet_name,
                                               std::size_t first_row, std::size_t last_row);

// A chart formula that is one range of a sheet: "'Temp Data'!$B$3:$B$9".
struct SheetArea {
    std::string sheet;  // as written, quoted where the name needs it
    std::string first_text;
    std::string last_text;
    CellReference first;
    CellReference last;

    // The same columns over other rows, written as this one is: "'Temp Data'!$B$12:$B$20".
    std::string rows(std::size_t from, std::size_t to) const;
};

// Nothing when the formula (plain text, not XML-escaped) is no range of that sheet.
std::optional<SheetArea> sheet_area(std::string_view formula, std::string_view sheet_name);
