#pragma once

#include <optional>
#include <string>

// The values a chart plots, lowest and highest.
struct ValueRange {
    double lowest;
    double highest;
};

// What the rows of a sheet ask of the value axis of a chart that plots them.
struct ValueAxis {
    std::optional<ValueRange> range;  // none leaves the axis to scale itself
    std::string title;                // UTF-8
};

// The range widened to whole steps of 1, 2 or 5 times a power of ten, about
// a tenth of its span (a flat range gets one step on either side), so a
// 20-25 °C curve fills the chart instead of lying flat on an axis from 0.
ValueRange tidy_value_range(const ValueRange& range);

// The chart part with fixed bounds (range tidied) and the title on its
// vertical value axes. Throws workbook_error naming part and archive when
// the part is no XML.
std::string with_value_axis(const std::string& chart_xml, const ValueAxis& axis, const std::string& part,
                            const std::string& archive_path);
