#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

// Reading and writing the XML parts of a package. Parts are kept with their
// declaration, comments and whitespace, so what is not edited reads as before.

// Throws workbook_error naming the part and the file.
pugi::xml_document parse_xml_part(const std::string& xml, const std::string& part, const std::string& archive_path);

std::string serialize_xml_part(const pugi::xml_document& document);

// Element names compared without their namespace prefix.
std::string_view local_name(const pugi::xml_node& node);
pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view local);

// The element's own prefix with its colon: "c:" for "c:valAx", "" for none.
std::string element_prefix(const pugi::xml_node& element);

// "r:" for the prefix the element (or an ancestor) binds to the
// relationships namespace; "" when none is bound.
std::string relationship_prefix(const pugi::xml_node& node);

// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string relationships_part(const std::string& part);

// A relationship target resolved against the part that holds it.
std::string resolve_target(const std::string& source_part, const std::string& target);

// The target that leads from source_part to part.
std::string relative_target(const std::string& source_part, const std::string& part);
