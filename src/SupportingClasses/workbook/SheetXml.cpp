/*
 * Holds a worksheet part as an XML tree, for changing single cells and for preparing it to receive
 * streamed rows. The constructor gives each row and cell an explicit position, on which the
 * lookups, set_cell and used_range rely. set_cell edits the tree in place, while frame and
 * continuation work on deep copies and leave the sheet as it was. frame cuts the serialized text
 * in two where the new rows belong. Elements are found by local name, and new ones get the root's
 * prefix, so parts with and without a prefix both work.
 */
#include "SheetXml.h"

#include "WorkbookError.h"
#include "XmlPart.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// A missing or non-numeric attribute gives 0, which no row or column has, as both count from 1.
std::size_t number_attribute(const pugi::xml_node& node, const char* name)
{
    const char* text = node.attribute(name).value();
    std::size_t value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

std::optional<CellReference> reference_of(const pugi::xml_node& cell)
{
    return parse_cell_reference(cell.attribute("r").value());
}

bool holds_cell(const pugi::xml_node& row)
{
    return bool(child_named(row, "c"));
}

template <typename Visit> void for_each_element(const pugi::xml_node& parent, std::string_view local, Visit visit)
{
    for (pugi::xml_node child = parent.first_child(); child;) {
        // Fetched before the visit, so that visit may remove the child it is given.
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_element && local_name(child) == local)
            visit(child);
        child = next;
    }
}

// Searches the whole subtree, as the reference may sit on a nested element: with the prefix "r:",
// an "r:id" at any depth counts.
bool refers_to_relationship(const pugi::xml_node& node, const std::string& prefix)
{
    for (pugi::xml_attribute attribute : node.attributes())
        if (std::strncmp(attribute.name(), prefix.c_str(), prefix.size()) == 0)
            return true;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && refers_to_relationship(child, prefix))
            return true;
    return false;
}

void set_prefix(pugi::xml_node node, const std::string& prefix)
{
    if (node.type() != pugi::node_element)
        return;
    // Elements are renamed from the top down; text nodes have no name and end the recursion.
    node.set_name((prefix + node.name()).c_str());
    for (pugi::xml_node child : node.children())
        set_prefix(child, prefix);
}

std::string range_text(const CellRange& range)
{
    const std::string first = format_cell_reference(range.first);
    const std::string last = format_cell_reference(range.last);
    // A single cell is written "B3", not "B3:B3".
    return first == last ? first : first + ":" + last;
}

CellRange bounding(const CellRange& a, const CellRange& b)
{
    return {{std::min(a.first.row, b.first.row), std::min(a.first.column, b.first.column)},
            {std::max(a.last.row, b.last.row), std::max(a.last.column, b.last.column)}};
}

// Serializes with a marker where the rows go; the marker's name is one the
// part does not already hold.
SheetFrame split_at_rows(pugi::xml_document& document, pugi::xml_node sheet_data)
{
    // The cut is sound only if the marker occurs exactly once in the text. If the part itself
    // holds the same characters, for instance in a comment, the next number is tried.
    for (int attempt = 0;; ++attempt) {
        const std::string name = "caldrix-rows-" + std::to_string(attempt);
        // Added as the last child, so the cut falls after the rows that stay. It also keeps an
        // empty sheet data element from being written as one self-closing tag, which would leave
        // no place between its tags.
        pugi::xml_node marker = sheet_data.append_child(pugi::node_pi);
        marker.set_name(name.c_str());
        const std::string xml = serialize_xml_part(document);
        // Taken out again before the check, so a further attempt does not carry the old marker
        // along.
        sheet_data.remove_child(marker);
        const std::string written = "<?" + name + "?>";
        const auto at = xml.find(written);
        if (at != std::string::npos && xml.find(written, at + written.size()) == std::string::npos)
            return {xml.substr(0, at), xml.substr(at + written.size())};
    }
}

}  // namespace

SheetXml::SheetXml(const std::string& xml, const std::string& part, const std::string& archive_path)
    : document_(parse_xml_part(xml, part, archive_path))
{
    const pugi::xml_node root = document_.document_element();
    prefix_ = element_prefix(root);
    if (local_name(root) != "worksheet" || !sheet_data())
        throw workbook_error("\"" + archive_path + "\" is damaged: its part \"" + part + "\" is no worksheet.");

    // Rows and cells may leave their position implicit; naming it lets the
    // edits below rely on it.
    std::size_t row_number = 0;
    for_each_element(sheet_data(), "row", [&](pugi::xml_node row) {
        // An explicit number also sets the count for the rows after it: 5, none, none become 5, 6,
        // 7.
        if (row.attribute("r"))
            row_number = number_attribute(row, "r");
        else
            row.prepend_attribute("r") = static_cast<unsigned long long>(++row_number);
        std::size_t column = 0;
        for_each_element(row, "c", [&](pugi::xml_node cell) {
            const auto reference = reference_of(cell);
            // Cells follow the same rule within their row: after B3 a cell without a reference
            // becomes C3.
            column = reference ? reference->column : column + 1;
            if (!reference) {
                // The attribute may be present but unreadable; removing it first avoids having two
                // of the same name.
                cell.remove_attribute("r");
                cell.prepend_attribute("r") = format_cell_reference({row_number, column}).c_str();
            }
        });
    });
}

SheetXml::SheetXml(const SheetXml& other)
    : prefix_(other.prefix_)
{
    // A pugixml document cannot be copied by its constructor; reset clones the whole tree, so
    // edits to one sheet do not reach the other.
    document_.reset(other.document_);
}

pugi::xml_node SheetXml::sheet_data() const
{
    return child_named(document_.document_element(), "sheetData");
}

// Looks up the row and cell together with their next neighbours, so that whatever is missing can
// be inserted in ascending order. A value replaces the cell but keeps its style; an empty value
// clears a styled cell and removes an unstyled one.
void SheetXml::set_cell(const CellReference& cell, const CellValue& value)
{
    pugi::xml_node data = sheet_data();
    pugi::xml_node row;
    pugi::xml_node next_row;
    for_each_element(data, "row", [&](pugi::xml_node candidate) {
        const std::size_t number = number_attribute(candidate, "r");
        // next_row is the first row with a higher number, and stays unset when the new row belongs
        // at the end.
        if (number == cell.row)
            row = candidate;
        else if (number > cell.row && !next_row && !row)
            next_row = candidate;
    });
    pugi::xml_node existing;
    pugi::xml_node next_cell;
    if (row) {
        for_each_element(row, "c", [&](pugi::xml_node candidate) {
            const auto reference = reference_of(candidate);
            const std::size_t column = reference ? reference->column : 0;
            if (column == cell.column)
                existing = candidate;
            else if (column > cell.column && !next_cell && !existing)
                next_cell = candidate;
        });
    }
    const bool empty = std::holds_alternative<std::monostate>(value);
    // Clearing a cell that is not there must not create a row. From here on an empty value implies
    // that both row and existing are set.
    if (empty && !existing)
        return;
    if (!row) {
        row = next_row ? data.insert_child_before((prefix_ + "row").c_str(), next_row)
                       : data.append_child((prefix_ + "row").c_str());
        row.append_attribute("r") = static_cast<unsigned long long>(cell.row);
    }
    // Spans only hint at the columns a row uses; a stale hint is worse than none.
    row.remove_attribute("spans");

    // A missing cell gives a null attribute here, which tests as false, so new cells take the same
    // path.
    const pugi::xml_attribute kept_style = existing.attribute("s");
    if (empty) {
        if (!kept_style) {
            row.remove_child(existing);
            return;
        }
        // The cell itself stays, since it carries the formatting. Its type goes with the value, as
        // it described content that is no longer there.
        while (existing.first_child())
            existing.remove_child(existing.first_child());
        existing.remove_attribute("t");
        return;
    }

    std::string xml;
    CellXmlWriter(column_styles()).append_cell(xml, cell, value);
    pugi::xml_document fragment;
    // By default pugixml drops text made only of white space; the extra flag keeps a value such as
    // a single blank.
    fragment.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    pugi::xml_node written = fragment.first_child();
    set_prefix(written, prefix_);
    if (kept_style) {
        written.remove_attribute("s");
        // An existing cell's own style wins over the one the writer may have set from the column.
        written.insert_attribute_after("s", written.attribute("r")) = kept_style.value();
    }
    // The new cell goes in front of the old one, which is removed last, so it takes exactly its
    // place. Without an old cell it goes before the next higher column, or at the end of the row.
    const pugi::xml_node anchor = existing ? existing : next_cell;
    if (anchor)
        row.insert_copy_before(written, anchor);
    else
        row.append_copy(written);
    if (existing)
        row.remove_child(existing);
}

std::size_t SheetXml::last_used_row() const
{
    std::size_t last = 0;
    for_each_element(sheet_data(), "row", [&](pugi::xml_node row) {
        // Rows without cells, kept perhaps for their height, do not count as used; a sheet without
        // cells gives 0.
        if (holds_cell(row))
            last = std::max(last, number_attribute(row, "r"));
    });
    return last;
}

// One entry per column, with A at index 0 and an empty string where no style is set. A col element
// with min 2, max 4 and style 3 makes four entries: an empty one and three times "3".
std::vector<std::string> SheetXml::column_styles() const
{
    std::vector<std::string> styles;
    const pugi::xml_node columns = child_named(document_.document_element(), "cols");
    for_each_element(columns, "col", [&](pugi::xml_node column) {
        const std::string style = column.attribute("style").value();
        const std::size_t first = number_attribute(column, "min");
        // An element may span all columns to the right; the cap limits how far the list can grow.
        const std::size_t last = std::min(number_attribute(column, "max"), xlsx_max_columns);
        // Style 0 is the default format, so it is treated like none. A first column of 0 would
        // make the index below wrap around.
        if (style.empty() || style == "0" || first == 0)
            return;
        if (styles.size() < last)
            styles.resize(last);
        for (std::size_t c = first; c <= last; ++c)
            styles[c - 1] = style;
    });
    return styles;
}

std::optional<CellRange> SheetXml::used_range() const
{
    std::optional<CellRange> range;
    for_each_element(sheet_data(), "row", [&](pugi::xml_node row) {
        for_each_element(row, "c", [&](pugi::xml_node cell) {
            if (const auto reference = reference_of(cell))
                range = range ? bounding(*range, {*reference, *reference}) : CellRange{*reference, *reference};
        });
    });
    return range;
}

// Gives the text before and after the place where rows are streamed in. The dimension has to be
// settled here, because it stands ahead of the rows and is written before any of them is made;
// that is why the appended range must be measured beforehand.
SheetFrame SheetXml::frame(const std::optional<CellRange>& appended) const
{
    SheetXml copy(*this);
    pugi::xml_node data = copy.sheet_data();
    if (appended) {
        // Rows from the first appended one on would otherwise appear twice, once from the tree and
        // once from the stream.
        for_each_element(data, "row", [&](pugi::xml_node row) {
            if (number_attribute(row, "r") >= appended->first.row)
                data.remove_child(row);
        });
    }

    std::optional<CellRange> range = used_range();
    if (appended)
        range = range ? bounding(*range, *appended) : *appended;
    pugi::xml_node root = copy.document_.document_element();
    pugi::xml_node dimension = child_named(root, "dimension");
    if (!dimension) {
        // The schema has a fixed order: dimension comes right after sheetPr, or first when there
        // is none.
        const pugi::xml_node properties = child_named(root, "sheetPr");
        const std::string name = prefix_ + "dimension";
        dimension = properties ? root.insert_child_after(name.c_str(), properties) : root.prepend_child(name.c_str());
    }
    dimension.remove_attribute("ref");
    // A sheet without cells is given as "A1", since the attribute has to name some range.
    dimension.append_attribute("ref") = (range ? range_text(*range) : std::string("A1")).c_str();
    return split_at_rows(copy.document_, data);
}

// A copy to serve as a further sheet with the same layout, cells included, but without the parts
// that are bound to the first one.
SheetXml SheetXml::continuation() const
{
    SheetXml copy(*this);
    pugi::xml_node root = copy.document_.document_element();
    // Relationship ids hold only within the part that declares them, so a drawing or similar
    // reference copied to another sheet would point nowhere or at something else. The top-level
    // element around such a reference is removed whole.
    const std::string relationships = relationship_prefix(root);
    if (!relationships.empty()) {
        for (pugi::xml_node child = root.first_child(); child;) {
            const pugi::xml_node next = child.next_sibling();
            if (child.type() == pugi::node_element && refers_to_relationship(child, relationships))
                root.remove_child(child);
            child = next;
        }
    }
    // Two selected tabs would group the sheets, so an edit in one changes both.
    for_each_element(child_named(root, "sheetViews"), "sheetView",
                     [](pugi::xml_node view) { view.remove_attribute("tabSelected"); });
    return copy;
}
