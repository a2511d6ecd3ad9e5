#pragma once

#include <pugixml.hpp>
#include <zip.h>

#include <optional>
#include <string>
#include <vector>

struct AddedSheet {
    std::string name;
    std::string part;
};

// The parts that say which sheets a workbook has and where they are: the
// workbook part, its relationships and the package's content types.
class WorkbookParts {
public:
    // Throws workbook_error when the archive holds no workbook.
    WorkbookParts(zip_t* archive, const std::string& archive_path);
    WorkbookParts(const WorkbookParts& other);
    WorkbookParts& operator=(const WorkbookParts&) = delete;

    // The part of the sheet with exactly this name.
    std::optional<std::string> sheet_part(const std::string& name) const;

    // Adds, after the last sheet, a sheet of the same kind as the one named
    // model, called "model (2)", "model (3)", ... whichever is free, in a new
    // part beside the model's; taken_parts are names the new part must avoid.
    AddedSheet add_sheet_like(const std::string& model, const std::vector<std::string>& taken_parts);

    // The parts of the given content type, such as the charts.
    std::vector<std::string> parts_of_type(const std::string& content_type) const;

    // The three parts as they read now, by part name.
    std::vector<std::pair<std::string, std::string>> serialized() const;

private:
    pugi::xml_node relationship(const std::string& id) const;
    pugi::xml_node sheet_element(const std::string& name) const;

    std::string workbook_part_;
    pugi::xml_document workbook_;
    pugi::xml_document relationships_;
    pugi::xml_document content_types_;
};
