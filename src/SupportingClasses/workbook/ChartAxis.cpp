/*
 * Gives the vertical value axes in a chart's XML a title and, when a range is known, rounded
 * bounds. The part is parsed, edited in place and written out again as a whole. New chart elements
 * take the axis's own prefix and are inserted where the schema's order wants them. Bounds are
 * rounded outward to a step of 1, 2, 5 or 10 times a power of ten, counted in whole steps to keep
 * binary rounding out of the result.
 */
#include "ChartAxis.h"

#include "XmlPart.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

constexpr const char* drawing_namespace = "http://schemas.openxmlformats.org/drawingml/2006/main";

std::string number_text(double value)
{
    char text[32];
    // Fifteen digits drop the binary tail: 0.1 + 0.2 is written as 0.3.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

bool is_vertical(const pugi::xml_node& axis)
{
    const std::string_view position = child_named(axis, "axPos").attribute("val").value();
    return position == "l" || position == "r";
}

// Bounds go after the orientation, in the order the schema gives: max, min.
void set_bounds(pugi::xml_node axis, const ValueRange& range)
{
    const std::string p = element_prefix(axis);
    pugi::xml_node scaling = child_named(axis, "scaling");
    if (!scaling)
        scaling = axis.insert_child_after((p + "scaling").c_str(), child_named(axis, "axId"));
    // Old bounds are removed first, however many there are, so the axis never ends up with two of
    // a kind.
    for (const char* bound : {"max", "min"})
        while (pugi::xml_node old = child_named(scaling, bound))
            scaling.remove_child(old);
    pugi::xml_node before = child_named(scaling, "orientation");
    // Without an orientation the bounds follow logBase, and without either they come first in the
    // scaling element.
    if (!before)
        before = child_named(scaling, "logBase");
    pugi::xml_node max =
        before ? scaling.insert_child_after((p + "max").c_str(), before) : scaling.prepend_child((p + "max").c_str());
    max.append_attribute("val") = number_text(range.highest).c_str();
    scaling.insert_child_after((p + "min").c_str(), max).append_attribute("val") = number_text(range.lowest).c_str();
}

// A new title goes after the axis position and gridlines, where the schema places it.
pugi::xml_node new_title(pugi::xml_node axis)
{
    const std::string p = element_prefix(axis);
    // Ends on the last of these elements that is present, so the title comes after the gridlines
    // if there are any.
    pugi::xml_node after = child_named(axis, "axPos");
    for (const char* gridlines : {"majorGridlines", "minorGridlines"})
        if (pugi::xml_node found = child_named(axis, gridlines))
            after = found;
    pugi::xml_node title = axis.insert_child_after((p + "title").c_str(), after);
    pugi::xml_node rich = title.append_child((p + "tx").c_str()).append_child((p + "rich").c_str());
    rich.append_attribute("xmlns:a") = drawing_namespace;
    pugi::xml_node body = rich.append_child("a:bodyPr");
    body.append_attribute("rot") = "-5400000";
    body.append_attribute("vert") = "horz";
    rich.append_child("a:lstStyle");
    rich.append_child("a:p").append_child("a:r").append_child("a:t");
    title.append_child((p + "overlay").c_str()).append_attribute("val") = "0";
    return title;
}

// The title's first text run says title; any further runs are emptied.
void set_title(pugi::xml_node axis, const std::string& text)
{
    pugi::xml_node title = child_named(axis, "title");
    if (!title)
        title = new_title(axis);
    bool first = true;
    // A title can be split into several runs; if only the first were changed, the old text of the
    // others would still trail behind it.
    for (pugi::xpath_node run : title.select_nodes(".//*[local-name()='t']")) {
        run.node().text().set(first ? text.c_str() : "");
        first = false;
    }
}

// value / step, taken as whole when it is off only by rounding (-80.3 / 0.1).
double in_steps(double value, double step)
{
    const double steps = value / step;
    const double whole = std::round(steps);
    // The tolerance grows with the number of steps but is at least 1e-9. Without it, a quotient of
    // 7.000000000000001 would be rounded up to 8 and move the bound by a whole step.
    return std::abs(steps - whole) < 1e-9 * std::max(1.0, std::abs(whole)) ? whole : steps;
}

// A whole number of steps as a value. Dividing by the whole 1 / step gives
// the double nearest the decimal (-796 / 10 is -79.6, -796 * 0.1 is not).
double from_steps(double steps, double step)
{
    // Steps below 1 are 1, 2 or 5 times a power of ten, so 1 / step is whole but for rounding:
    // 0.02 gives 50.
    return step < 1 ? steps / std::round(1 / step) : steps * step;
}

}  // namespace

ValueRange tidy_value_range(const ValueRange& range)
{
    const double span = range.highest - range.lowest;
    if (!std::isfinite(span))
        return range;  // no tidier step than the values themselves
    // Aims at about ten steps. From 20.3 to 24.8 the span is 4.5 and the rough step 0.45; the
    // power is 0.1 and the first multiple that reaches 0.45 is 0.5, so the bounds become 20 and
    // 25.
    const double rough_step = (span > 0 ? span : 1.0) / 10;
    const double power = std::pow(10.0, std::floor(std::log10(rough_step)));
    // Stands when even 5 times the power is too small: a rough step of 0.7 gives a step of 1.
    double step = 10 * power;
    for (const double multiple : {1.0, 2.0, 5.0}) {
        if (multiple * power >= rough_step) {
            step = multiple * power;
            break;
        }
    }
    ValueRange tidy{from_steps(std::floor(in_steps(range.lowest, step)), step),
                    from_steps(std::ceil(in_steps(range.highest, step)), step)};
    // Equal readings that lie on a step would leave an axis of no height, so it is widened by a
    // step each way: 25 alone has a step of 0.1 and gives 24.9 to 25.1.
    if (tidy.lowest == tidy.highest) {
        const double steps = in_steps(tidy.lowest, step);
        tidy = {from_steps(steps - 1, step), from_steps(steps + 1, step)};
    }
    return tidy;
}

std::string with_value_axis(const std::string& chart_xml, const ValueAxis& axis, const std::string& part,
                            const std::string& archive_path)
{
    pugi::xml_document document = parse_xml_part(chart_xml, part, archive_path);
    // A scatter chart's horizontal axis is a valAx as well, hence the check of the position. Each
    // vertical one gets the same title and bounds.
    for (pugi::xpath_node found : document.select_nodes("//*[local-name()='valAx']")) {
        const pugi::xml_node value_axis = found.node();
        if (!is_vertical(value_axis))
            continue;
        // Without a range the axis keeps the bounds it has; the title is set either way.
        if (axis.range)
            set_bounds(value_axis, tidy_value_range(*axis.range));
        set_title(value_axis, axis.title);
    }
    return serialize_xml_part(document);
}
