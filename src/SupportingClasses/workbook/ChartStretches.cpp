/*
 * Splits the ranges of a chart's series at the break rows and puts a blank cell in between, so the
 * line is interrupted there. with_stretches collects the ranges that plot exactly the given rows,
 * settles on one number of breaks that fits them all, turns these into spans and writes each range
 * as a union of them. The same spans tell which points stand alone and need a marker. The steps
 * share the rule that breaks ascend strictly and lie after the first row, which usable_breaks sets
 * up.
 */
#include "ChartStretches.h"

#include "ChartRanges.h"
#include "XmlPart.h"

#include <algorithm>
#include <string_view>

namespace {

// The longest series range Excel's chart formulas take; a longer one puts
// the chart at risk there, so breaks beyond it are drawn joined.
constexpr std::size_t longest_series_range = 255;

// Sheet rows, both ends included; never empty, as the breaks ascend strictly from after the first
// row.
struct Span {
    std::size_t first;
    std::size_t last;
};

// The break rows that fall inside the plotted rows; none without a blank cell.
std::vector<std::size_t> usable_breaks(const ChartStretches& stretches)
{
    std::vector<std::size_t> breaks;
    if (!stretches.blank_cell)
        return breaks;
    // A break at first_row has nothing before it to part from, and a repeated or descending row
    // would make an empty span. For rows 3 to 20 the breaks 3, 10, 10, 25 leave just 10.
    for (const std::size_t row : stretches.break_rows)
        if (row > stretches.first_row && row <= stretches.last_row && (breaks.empty() || row > breaks.back()))
            breaks.push_back(row);
    return breaks;
}

// Uses the first break_count breaks and gives one span more than that: rows 3 to 20 with a break
// at 10 become 3-9 and 10-20. Later breaks are swallowed by the last span.
std::vector<Span> spans_of(const ChartStretches& stretches, const std::vector<std::size_t>& breaks,
                           std::size_t break_count)
{
    std::vector<Span> spans;
    std::size_t from = stretches.first_row;
    for (std::size_t i = 0; i < break_count; ++i) {
        spans.push_back({from, breaks[i] - 1});
        from = breaks[i];
    }
    spans.push_back({from, stretches.last_row});
    return spans;
}

std::string blank_text(const SheetArea& area, const CellReference& blank)
{
    // The sheet name is taken as the area writes it, quotes included, so both parts of the union
    // name the sheet alike.
    return area.sheet + "!$" + column_name(blank.column) + "$" + std::to_string(blank.row);
}

// "(TempData!$C$3:$C$9,TempData!$E$1048576,TempData!$C$10:$C$20)"; one span is just its range.
std::string union_formula(const SheetArea& area, const std::vector<Span>& spans, const std::string& blank)
{
    if (spans.size() == 1)
        return area.rows(spans.front().first, spans.front().last);
    std::string formula = "(";
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (i > 0)
            formula += "," + blank + ",";
        formula += area.rows(spans[i].first, spans[i].last);
    }
    return formula + ")";
}

// How many of the breaks fit in a range Excel reads, taken from the first.
std::size_t fitting_breaks(const SheetArea& area, const ChartStretches& stretches,
                           const std::vector<std::size_t>& breaks, const std::string& blank)
{
    std::size_t head = 1;  // "(" and the spans before the break
    std::size_t from = stretches.first_row;
    // Each turn measures the formula with count breaks: the head so far, one range from the last
    // break to the end, and ")". Without breaks there are no brackets, so only the range itself
    // counts.
    for (std::size_t count = 0;; ++count) {
        const std::size_t tail = area.rows(from, stretches.last_row).size();
        const std::size_t length = count == 0 ? tail : head + tail + 1;
        // The first count that is too long means that the one before it fitted.
        if (length > longest_series_range)
            return count == 0 ? 0 : count - 1;
        if (count == breaks.size())
            return count;
        // Moves the span before the next break into the head; the 2 are the commas on either side
        // of the blank cell.
        head += area.rows(from, breaks[count] - 1).size() + 2 + blank.size();
        from = breaks[count];
    }
}

// Each stretch of one row as its point's place in the series, blanks counted.
std::vector<std::size_t> lone_points(const std::vector<Span>& spans)
{
    std::vector<std::size_t> points;
    std::size_t index = 0;
    for (const Span& span : spans) {
        if (span.first == span.last)
            points.push_back(index);
        // The number of rows is last - first + 1, and one more is the blank point that follows.
        // Spans 3-3 and 4-9 start at points 0 and 2, with the blank at 1.
        index += span.last - span.first + 2;
    }
    return points;
}

// A round marker in the colour of the series' line, placed where the
// schema puts data points: after the series' own marker.
void add_point_markers(pugi::xml_node series, const std::vector<std::size_t>& points)
{
    const std::string p = element_prefix(series);
    const pugi::xml_node line = child_named(child_named(series, "spPr"), "ln");
    const pugi::xml_node line_fill = child_named(line, "solidFill");
    pugi::xml_node after;
    // Ends up at the last child of these kinds, in document order. A series that has none of them
    // gets its points at the very front.
    for (pugi::xml_node child : series.children())
        for (const char* name : {"idx", "order", "tx", "spPr", "marker", "dPt"})
            if (local_name(child) == name)
                after = child;
    for (const std::size_t point : points) {
        pugi::xml_node data_point =
            after ? series.insert_child_after((p + "dPt").c_str(), after) : series.prepend_child((p + "dPt").c_str());
        // The next point goes after this one, which keeps the points in ascending order.
        after = data_point;
        data_point.append_child((p + "idx").c_str()).append_attribute("val") = static_cast<unsigned long long>(point);
        pugi::xml_node marker = data_point.append_child((p + "marker").c_str());
        marker.append_child((p + "symbol").c_str()).append_attribute("val") = "circle";
        marker.append_child((p + "size").c_str()).append_attribute("val") = "5";
        // Without a solid line colour to copy, the marker gets no colours of its own.
        if (!line_fill)
            continue;
        pugi::xml_node shape = marker.append_child((p + "spPr").c_str());
        // The colour is needed twice, for the marker's inside and for its outline, which reuses
        // the line's element name and thereby its prefix.
        shape.append_copy(line_fill);
        shape.append_child(line.name()).append_copy(line_fill);
    }
}

// The nodes are handles into the parsed document, so they are valid only as long as it lives.
struct PlottedRange {
    pugi::xml_node series;
    pugi::xml_node formula;
    SheetArea area;
};

}  // namespace

bool breaks_or_lone_point(const ChartStretches& stretches)
{
    return stretches.first_row == stretches.last_row || !usable_breaks(stretches).empty();
}

std::string with_stretches(const std::string& chart_xml, const std::string& sheet_name, const ChartStretches& stretches,
                           const std::string& part, const std::string& archive_path)
{
    pugi::xml_document document = parse_xml_part(chart_xml, part, archive_path);
    std::vector<PlottedRange> plotted;
    for (pugi::xpath_node series : document.select_nodes("//*[local-name()='ser']")) {
        for (pugi::xpath_node formula : series.node().select_nodes(".//*[local-name()='f']")) {
            // pugixml has already resolved the entities here, so the text is plain as sheet_area
            // expects.
            const auto area = sheet_area(formula.node().text().get(), sheet_name);
            if (area && area->first.row == stretches.first_row && area->last.row == stretches.last_row)
                plotted.push_back({series.node(), formula.node(), *area});
        }
    }
    // Returning the input spares a chart that plots other rows from being written anew.
    if (plotted.empty())
        return chart_xml;

    const std::vector<std::size_t> breaks = usable_breaks(stretches);
    // The shortest fit of all ranges decides for every one of them. If x and y values were split
    // at different breaks, their points would no longer pair up.
    std::size_t break_count = breaks.size();
    for (const PlottedRange& range : plotted)
        if (stretches.blank_cell)
            break_count =
                std::min(break_count,
                         fitting_breaks(range.area, stretches, breaks, blank_text(range.area, *stretches.blank_cell)));
    // With no break left this is one span over all rows, which still yields a lone point when
    // there is a single row.
    const std::vector<Span> spans = spans_of(stretches, breaks, break_count);
    const std::vector<std::size_t> points = lone_points(spans);

    // The ranges of one series lie next to each other in plotted, so remembering the last marked
    // series is enough to add its markers once although x and y both match.
    pugi::xml_node marked;
    for (const PlottedRange& range : plotted) {
        // A count above 0 implies a blank cell, as usable_breaks gives nothing without one; that
        // is what permits the dereference.
        if (break_count > 0)
            range.formula.text().set(
                union_formula(range.area, spans, blank_text(range.area, *stretches.blank_cell)).c_str());
        if (!points.empty() && range.series != marked) {
            add_point_markers(range.series, points);
            marked = range.series;
        }
    }
    return serialize_xml_part(document);
}
