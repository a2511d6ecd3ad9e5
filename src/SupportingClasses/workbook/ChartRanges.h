#pragma once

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
