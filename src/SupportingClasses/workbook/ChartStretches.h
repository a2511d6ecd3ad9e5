#pragma once

#include "XlsxText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The rows a chart plots and where its line breaks: where the sensor was
// away, the series gets a blank point, while the sheet keeps only the rows
// that were recorded.
struct ChartStretches {
    std::size_t first_row = 0;  // the sheet rows plotted, first to last
    std::size_t last_row = 0;
    std::vector<std::size_t> break_rows;      // ascending: rows read first after a disconnection
    std::optional<CellReference> blank_cell;  // a cell the sheet leaves empty; without one, no break
};

// Whether with_stretches would change a chart: a break, or a single row.
bool breaks_or_lone_point(const ChartStretches& stretches);

// The chart part with each series that plots exactly the rows first_row to
// last_row of the sheet broken up: its ranges become the stretches' ranges
// with the blank cell between two, for the x and y values alike, and a point
// that stands alone (a stretch of one row) gets a marker, as the line draws
// nothing there. Breaks that would make a range longer than Excel reads are
// left joined. Throws workbook_error naming part and archive when the part is no XML.
std::string with_stretches(const std::string& chart_xml, const std::string& sheet_name, const ChartStretches& stretches,
                           const std::string& part, const std::string& archive_path);
