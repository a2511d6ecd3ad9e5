/*
 * Reads package parts into pugixml trees, finds elements in them whatever their prefix, and turns
 * the trees back into text. It also does the path work of relationships: from a part to its
 * relationships part, and between targets and part names in both directions. Part names have no
 * leading slash here; a target that starts with one counts from the package root.
 */
#include "XmlPart.h"

#include "WorkbookError.h"

#include <sstream>
#include <vector>

namespace {

// parse_full alone drops text nodes made only of whitespace, hence the second flag.
constexpr unsigned parse_options = pugi::parse_full | pugi::parse_ws_pcdata;

// Keeps the trailing slash so that names can be appended directly; a part at the top level gives
// "".
std::string folder_of(const std::string& part)
{
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

}  // namespace

pugi::xml_document parse_xml_part(const std::string& xml, const std::string& part, const std::string& archive_path)
{
    pugi::xml_document document;
    const auto result = document.load_buffer(xml.data(), xml.size(), parse_options, pugi::encoding_utf8);
    if (!result || !document.document_element())
        throw workbook_error("\"" + archive_path + "\" is damaged: its part \"" + part + "\" is not readable XML ("
                             + result.description() + ").");
    return document;
}

std::string serialize_xml_part(const pugi::xml_document& document)
{
    std::ostringstream out;
    // The flag only stops pugixml from adding a declaration; one kept from parsing is a node of
    // the tree and is still written.
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(out).str();
}

// The view points into the node's name, so it must not outlive the document or a renaming.
std::string_view local_name(const pugi::xml_node& node)
{
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view local)
{
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && local_name(child) == local)
            return child;
    return {};
}

std::string element_prefix(const pugi::xml_node& element)
{
    const std::string_view name = element.name();
    return std::string(name.substr(0, name.size() - local_name(element).size()));
}

std::string relationship_prefix(const pugi::xml_node& node)
{
    constexpr std::string_view transitional = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    constexpr std::string_view strict = "http://purl.oclc.org/ooxml/officeDocument/relationships";
    // Walks outwards, so the nearest binding wins. A default namespace does not count, as it never
    // applies to attributes.
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        for (pugi::xml_attribute attribute : n.attributes()) {
            const std::string_view name = attribute.name();
            const std::string_view value = attribute.value();
            if ((value == transitional || value == strict) && name.substr(0, 6) == "xmlns:")
                return std::string(name.substr(6)) + ":";
        }
    }
    return {};
}

std::string relationships_part(const std::string& part)
{
    const std::string folder = folder_of(part);
    return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

std::string resolve_target(const std::string& source_part, const std::string& target)
{
    const std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : folder_of(source_part) + target;
    std::vector<std::string> segments;
    std::istringstream in(joined);
    for (std::string segment; std::getline(in, segment, '/');) {
        // From "xl/worksheets/sheet1.xml", "../drawings/drawing1.xml" drops "worksheets" and gives
        // "xl/drawings/drawing1.xml". A ".." at the root is ignored.
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
    }
    std::string part;
    for (const auto& segment : segments)
        part += (part.empty() ? "" : "/") + segment;
    return part;
}

std::string relative_target(const std::string& source_part, const std::string& part)
{
    const std::string folder = folder_of(source_part);
    // From "xl/workbook.xml", "xl/worksheets/sheet2.xml" becomes "worksheets/sheet2.xml", but
    // "docProps/app.xml" lies outside the folder and becomes "/docProps/app.xml".
    if (part.compare(0, folder.size(), folder) == 0)
        return part.substr(folder.size());
    return "/" + part;
}
