/*
 * Keeps the package parts that say which sheets a workbook has: the content types, the workbook
 * part and its relationships, parsed once when the archive is opened. Lookups go from a sheet's
 * name to its element, from there by relationship id to a target, and so to the name of a part in
 * the archive. Adding a sheet changes all three documents together in memory, because a sheet must
 * be listed in the workbook, linked by a relationship and given a content type. Nothing is written
 * here; the caller fetches the serialized parts and saves them.
 */
#include "WorkbookParts.h"

#include "WorkbookError.h"
#include "XmlPart.h"
#include "ZipArchive.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* content_types_part = "[Content_Types].xml";
constexpr std::size_t sheet_name_limit = 31;

// The length test comes first because the subtraction is unsigned and would wrap for a text
// shorter than the end.
bool ends_with(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Sheet names in a workbook must differ by more than case, so "tempdata (2)" blocks "TempData
// (2)". Only ASCII letters are folded; other bytes have to match exactly.
bool same_sheet_name(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Sheet names hold at most 31 characters; the base gives way to the suffix.
std::string sheet_name_with_suffix(std::string base, const std::string& suffix)
{
    // Counts characters of UTF-8 text by skipping continuation bytes, whose top bits are 10.
    const auto characters = [](const std::string& text) {
        return static_cast<std::size_t>(std::count_if(
            text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    // Removes one whole character per turn, its continuation bytes first and then its lead byte,
    // so no character is cut in half. A base of 31 characters with the suffix " (2)" is shortened
    // to 27.
    while (!base.empty() && characters(base) + characters(suffix) > sheet_name_limit) {
        while ((static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
            base.pop_back();
        base.pop_back();
    }
    return base + suffix;
}

// Keeps the trailing slash, as in "xl/worksheets/". For a name without a slash, rfind gives npos,
// which wraps to 0 when 1 is added, and the folder is empty.
std::string folder_of(const std::string& part)
{
    return part.substr(0, part.rfind('/') + 1);
}

}  // namespace

WorkbookParts::WorkbookParts(zip_t* archive, const std::string& archive_path)
{
    const auto read_part = [&](const std::string& part) {
        const auto index = find_zip_entry(archive, part);
        if (!index)
            throw workbook_error("Could not open \"" + archive_path + "\": it is not a workbook (it has no part \""
                                 + part + "\").");
        return parse_xml_part(read_zip_entry(archive, *index, archive_path), part, archive_path);
    };
    // The content types and the package relationships have fixed names; the workbook part does not
    // and has to be found through the latter. Only the end of the type is compared, since the
    // strict and transitional forms of the format use different beginnings.
    content_types_ = read_part(content_types_part);
    const pugi::xml_document package_relationships = read_part("_rels/.rels");
    for (pugi::xml_node relation : package_relationships.document_element().children())
        if (ends_with(relation.attribute("Type").value(), "/officeDocument"))
            workbook_part_ = resolve_target("", relation.attribute("Target").value());
    if (workbook_part_.empty())
        throw workbook_error("Could not open \"" + archive_path + "\": it is not a workbook.");
    workbook_ = read_part(workbook_part_);
    relationships_ = read_part(relationships_part(workbook_part_));
}

// pugixml documents cannot be copied by construction, so reset makes deep copies. Sheets added to
// the copy leave the original as it was, which save relies on.
WorkbookParts::WorkbookParts(const WorkbookParts& other)
    : workbook_part_(other.workbook_part_)
{
    workbook_.reset(other.workbook_);
    relationships_.reset(other.relationships_);
    content_types_.reset(other.content_types_);
}

// Gives a null node when no relationship has the id; add_sheet_like uses that to find an id that
// is free.
pugi::xml_node WorkbookParts::relationship(const std::string& id) const
{
    for (pugi::xml_node relation : relationships_.document_element().children())
        if (id == relation.attribute("Id").value())
            return relation;
    return {};
}

pugi::xml_node WorkbookParts::sheet_element(const std::string& name) const
{
    for (pugi::xml_node sheet : child_named(workbook_.document_element(), "sheets").children())
        if (sheet.type() == pugi::node_element && name == sheet.attribute("name").value())
            return sheet;
    return {};
}

std::optional<std::string> WorkbookParts::sheet_part(const std::string& name) const
{
    const pugi::xml_node sheet = sheet_element(name);
    // Reading attributes of a null pugixml node yields empty values, so a missing sheet needs no
    // check before the test below. An external target lies outside the archive and counts as no
    // part.
    const pugi::xml_node relation = relationship(sheet.attribute((relationship_prefix(sheet) + "id").c_str()).value());
    if (!sheet || !relation || std::string_view(relation.attribute("TargetMode").value()) == "External")
        return std::nullopt;
    return resolve_target(workbook_part_, relation.attribute("Target").value());
}

// The model must be a sheet that sheet_part can resolve. Names and ids are checked against the
// documents, which already hold sheets added earlier, but part names only against taken_parts, so
// the caller must add each new part to that list.
AddedSheet WorkbookParts::add_sheet_like(const std::string& model, const std::vector<std::string>& taken_parts)
{
    const pugi::xml_node model_sheet = sheet_element(model);
    pugi::xml_node sheets = model_sheet.parent();
    std::string prefix = relationship_prefix(model_sheet);
    const pugi::xml_node model_relation = relationship(model_sheet.attribute((prefix + "id").c_str()).value());
    const std::string model_part = resolve_target(workbook_part_, model_relation.attribute("Target").value());

    AddedSheet added;
    unsigned long sheet_id = 0;
    for (int number = 2; added.name.empty(); ++number) {
        const std::string candidate = sheet_name_with_suffix(model, " (" + std::to_string(number) + ")");
        bool taken = false;
        // Runs through all sheets even after a match, as it also finds the highest sheetId. With
        // ids 1 and 4 the new sheet gets 5.
        for (pugi::xml_node sheet : sheets.children()) {
            taken = taken || same_sheet_name(candidate, sheet.attribute("name").value());
            sheet_id = std::max(sheet_id, std::strtoul(sheet.attribute("sheetId").value(), nullptr, 10));
        }
        if (!taken)
            added.name = candidate;
    }
    // Takes the lowest free number in the model's folder: with sheet1.xml and sheet3.xml taken,
    // the part becomes sheet2.xml.
    for (int number = 1; added.part.empty(); ++number) {
        const std::string candidate = folder_of(model_part) + "sheet" + std::to_string(number) + ".xml";
        if (std::find(taken_parts.begin(), taken_parts.end(), candidate) == taken_parts.end())
            added.part = candidate;
    }
    std::string id;
    for (int number = 1; id.empty() || relationship(id); ++number)
        id = "rId" + std::to_string(number);

    // The id attribute needs a prefix bound to the relationships namespace, so one is declared on
    // the root when the model offers none.
    if (prefix.empty()) {
        prefix = "r:";
        workbook_.document_element().append_attribute("xmlns:r") =
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    }
    // Reusing the model's element name keeps a namespace prefix such as "x:". The sheet goes last,
    // so references to sheets by position, such as the active tab, still hit the same ones.
    pugi::xml_node sheet = sheets.append_child(model_sheet.name());
    sheet.append_attribute("name") = added.name.c_str();
    sheet.append_attribute("sheetId") = sheet_id + 1;
    sheet.append_attribute((prefix + "id").c_str()) = id.c_str();

    pugi::xml_node relation = relationships_.document_element().append_child(model_relation.name());
    relation.append_attribute("Id") = id.c_str();
    relation.append_attribute("Type") = model_relation.attribute("Type").value();
    // Relationship targets are written relative to the workbook part, not to the archive's root.
    relation.append_attribute("Target") = relative_target(workbook_part_, added.part).c_str();

    for (pugi::xml_node type : content_types_.document_element().children()) {
        // Part names in the content types begin with a slash, unlike names in the archive. The
        // copy carries over the model's content type, and leaving the loop keeps it from walking
        // on to the child just appended.
        if (("/" + model_part) == type.attribute("PartName").value()) {
            pugi::xml_node copy = content_types_.document_element().append_copy(type);
            copy.attribute("PartName").set_value(("/" + added.part).c_str());
            break;
        }
    }
    return added;
}

// Returns names in the form used for archive entries. A listed part need not exist in the archive,
// so plan_sheet looks each one up first.
std::vector<std::string> WorkbookParts::parts_of_type(const std::string& content_type) const
{
    std::vector<std::string> parts;
    for (pugi::xml_node type : content_types_.document_element().children())
        if (content_type == type.attribute("ContentType").value())
            parts.push_back(resolve_target("", type.attribute("PartName").value()));
    return parts;
}

// Pairs each archive entry name with its new text, so save can put them straight into its map of
// replaced parts.
std::vector<std::pair<std::string, std::string>> WorkbookParts::serialized() const
{
    return {{content_types_part, serialize_xml_part(content_types_)},
            {workbook_part_, serialize_xml_part(workbook_)},
            {relationships_part(workbook_part_), serialize_xml_part(relationships_)}};
}
