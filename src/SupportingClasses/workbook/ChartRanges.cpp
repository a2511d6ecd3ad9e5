/*
 * Rewrites the end rows of ranges in a chart part by searching its text, so whatever lies outside
 * a replaced formula is copied byte for byte. The part is parsed just once, to learn the prefix
 * its formula tags carry; extend_chart_ranges then finds those tags and passes each text to
 * extended_formula, which leans on sheet_area to split it into a sheet and two cells. sheet_area
 * and SheetArea::rows work on plain text, so escaped text has to go through unescape_xml first.
 */
#include "ChartRanges.h"

#include "XlsxText.h"

#include <pugixml.hpp>

namespace {

constexpr std::string_view chart_namespace = "http://schemas.openxmlformats.org/drawingml/2006/chart";

// The prefix, with its colon, under which the chart part writes formulas.
std::optional<std::string> chart_prefix(std::string_view chart_xml)
{
    pugi::xml_document document;
    if (!document.load_buffer(chart_xml.data(), chart_xml.size(), pugi::parse_default, pugi::encoding_utf8))
        return std::nullopt;
    // Only the root element is searched, so a chart namespace declared further down counts as not
    // found and the part stays unchanged.
    for (pugi::xml_attribute attribute : document.document_element().attributes()) {
        const std::string_view name = attribute.name();
        if (attribute.value() != chart_namespace)
            continue;
        if (name == "xmlns")
            return std::string();
        // "xmlns:c" gives "c:" and so the tag "<c:f>", while a default namespace gives an empty
        // prefix and the tag "<f>".
        if (name.substr(0, 6) == "xmlns:")
            return std::string(name.substr(6)) + ":";
    }
    return std::nullopt;
}

// Formula text as written in the part back to the text it stands for; only
// the sheet name needs it.
std::string unescape_xml(std::string_view text)
{
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string plain;
    // One pass that steps over each entity it replaces, so nothing is unescaped twice: "&amp;lt;"
    // becomes "&lt;" and not "<".
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : entities) {
            if (text.substr(i, entity.size()) == entity) {
                plain += character;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            plain += text[i++];
    }
    return plain;
}

// 'Temp ''Data''' -> Temp 'Data'
std::string unquote_sheet_name(const std::string& name)
{
    if (name.size() < 2 || name.front() != '\'' || name.back() != '\'')
        return name;
    std::string plain;
    // The bounds leave out the outer quotes; of a doubled quote the first is kept and the second
    // skipped.
    for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        plain += name[i];
        if (name[i] == '\'' && name[i + 1] == '\'')
            ++i;
    }
    return plain;
}

// The formula with its end row replaced, when it is a range of the sheet
// that starts at first_row.
std::optional<std::string> extended_formula(std::string_view formula, std::string_view sheet_name,
                                            std::size_t first_row, std::size_t last_row)
{
    const auto area = sheet_area(unescape_xml(formula), sheet_name);
    if (!area || area->first.row != first_row)
        return std::nullopt;
    // The cells hold no entity, so they end the formula as written too.
    const auto end = formula.size() - area->last_text.size();
    // Counted from the back because the escaped sheet name may be longer than the plain one. With
    // "TempData!$B$3:$B$3" the last cell starts at 14 and its first digit is at 17, so last_row 20
    // gives "TempData!$B$3:$B$20".
    const auto digits = formula.find_first_of("0123456789", end);
    return std::string(formula.substr(0, digits)) + std::to_string(last_row);
}

}  // namespace

std::optional<SheetArea> sheet_area(std::string_view formula, std::string_view sheet_name)
{
    // A cell reference never holds "!", so the last one ends the sheet name.
    const auto bang = formula.rfind('!');
    // Searched from the "!" on, so a colon earlier in the text is not taken for the range's. A
    // single cell has none and gives nothing.
    const auto colon = formula.find(':', bang == std::string_view::npos ? 0 : bang);
    if (bang == std::string_view::npos || colon == std::string_view::npos)
        return std::nullopt;
    const std::string sheet(formula.substr(0, bang));
    if (unquote_sheet_name(sheet) != sheet_name)
        return std::nullopt;
    const std::string_view first = formula.substr(bang + 1, colon - bang - 1);
    const std::string_view last = formula.substr(colon + 1);
    const auto first_cell = parse_cell_reference(first);
    const auto last_cell = parse_cell_reference(last);
    if (!first_cell || !last_cell)
        return std::nullopt;
    return SheetArea{sheet, std::string(first), std::string(last), *first_cell, *last_cell};
}

std::string SheetArea::rows(std::size_t from, std::size_t to) const
{
    // Keeps what stands before the first digit, "$B$" of "$B$9", so the dollar signs survive the
    // new row.
    const auto with_row = [](const std::string& cell, std::size_t row) {
        return cell.substr(0, cell.find_first_of("0123456789")) + std::to_string(row);
    };
    return sheet + "!" + with_row(first_text, from) + ":" + with_row(last_text, to);
}

std::optional<std::string> extend_chart_ranges(std::string_view chart_xml, std::string_view sheet_name,
                                               std::size_t first_row, std::size_t last_row)
{
    const auto prefix = chart_prefix(chart_xml);
    if (!prefix)
        return std::nullopt;
    const std::string open = "<" + *prefix + "f>";
    const std::string close = "</" + *prefix + "f>";
    std::string patched;
    bool changed = false;
    // How far chart_xml has been taken over into patched. It moves only when a formula changes, so
    // unchanged formulas go along with the text around them.
    std::size_t copied = 0;
    for (auto at = chart_xml.find(open); at != std::string_view::npos; at = chart_xml.find(open, at)) {
        const std::size_t text_start = at + open.size();
        const auto text_end = chart_xml.find(close, text_start);
        // A formula without its closing tag ends the search; changes made before it still count.
        if (text_end == std::string_view::npos)
            break;
        const auto formula =
            extended_formula(chart_xml.substr(text_start, text_end - text_start), sheet_name, first_row, last_row);
        if (formula) {
            patched.append(chart_xml, copied, text_start - copied);
            patched += *formula;
            copied = text_end;
            changed = true;
        }
        at = text_end + close.size();
    }
    if (!changed)
        return std::nullopt;
    // The rest begins with the closing tag of the last changed formula, since copied stopped at
    // the end of its old text.
    patched.append(chart_xml, copied);
    return patched;
}
