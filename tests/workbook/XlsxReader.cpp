#include "XlsxReader.h"

#include <pugixml.hpp>
#include <zip.h>

#include <charconv>
#include <stdexcept>

struct XlsxReader::Archive {
    zip_t* zip = nullptr;
    ~Archive() { zip_discard(zip); }
};

namespace {

constexpr std::string_view chart_type = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

pugi::xml_document parse(const std::string& xml)
{
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        throw std::runtime_error("unreadable XML");
    return document;
}

std::string folder_of(const std::string& part)
{
    return part.substr(0, part.rfind('/') + 1);
}

// Enough of relationship targets for the packages tests read.
std::string resolve(const std::string& source_part, std::string target)
{
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    std::string folder = folder_of(source_part);
    while (target.compare(0, 3, "../") == 0) {
        folder = folder_of(folder.substr(0, folder.size() - 1));
        target = target.substr(3);
    }
    return folder + target;
}

std::size_t column_of(std::string_view reference)
{
    std::size_t column = 0;
    for (char c : reference) {
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
    }
    return column;
}

void append_utf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

double parse_number(std::string_view text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        throw std::runtime_error("not a number: " + std::string(text));
    return value;
}

std::string text_of_runs(const pugi::xml_node& node)
{
    if (pugi::xml_node t = node.child("t"))
        return decode_cell_text(t.text().get());
    std::string text;
    for (pugi::xml_node run : node.children("r"))
        text += decode_cell_text(run.child("t").text().get());
    return text;
}

}  // namespace

std::string decode_cell_text(std::string_view text)
{
    const auto is_hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    std::string plain;
    for (std::size_t i = 0; i < text.size();) {
        const bool escape = text.size() - i >= 7 && text[i] == '_' && text[i + 1] == 'x' && text[i + 6] == '_'
            && is_hex(text[i + 2]) && is_hex(text[i + 3]) && is_hex(text[i + 4]) && is_hex(text[i + 5]);
        if (!escape) {
            plain += text[i++];
            continue;
        }
        unsigned code = 0;
        std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
        append_utf8(plain, code);
        i += 7;
    }
    return plain;
}

std::string column_letters(std::size_t column)
{
    std::string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

XlsxReader::XlsxReader(const std::string& path)
    : archive_(std::make_unique<Archive>())
{
    int code = 0;
    archive_->zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_->zip)
        throw std::runtime_error("cannot open " + path);
    const auto workbook_relations = parse(entry("xl/_rels/workbook.xml.rels"));
    for (pugi::xml_node relation : workbook_relations.document_element().children("Relationship")) {
        const std::string type = relation.attribute("Type").value();
        if (type.size() > 14 && type.substr(type.size() - 14) == "/sharedStrings") {
            const auto strings = parse(entry(resolve("xl/workbook.xml", relation.attribute("Target").value())));
            for (pugi::xml_node item : strings.document_element().children("si"))
                shared_strings_.push_back(text_of_runs(item));
        }
    }
}

XlsxReader::~XlsxReader() = default;

std::vector<std::string> XlsxReader::entry_names() const
{
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive_->zip, 0); ++i)
        names.emplace_back(zip_get_name(archive_->zip, static_cast<zip_uint64_t>(i), 0));
    return names;
}

std::string XlsxReader::entry(const std::string& name) const
{
    zip_stat_t stat;
    if (zip_stat(archive_->zip, name.c_str(), 0, &stat) != 0)
        throw std::runtime_error("no entry " + name);
    zip_file_t* file = zip_fopen(archive_->zip, name.c_str(), 0);
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = file ? zip_fread(file, bytes.data(), stat.size) : -1;
    if (file)
        zip_fclose(file);
    if (read != static_cast<zip_int64_t>(stat.size))
        throw std::runtime_error("cannot read entry " + name);
    return bytes;
}

XlsxReader::EntryInfo XlsxReader::entry_info(const std::string& name) const
{
    zip_stat_t stat;
    if (zip_stat(archive_->zip, name.c_str(), 0, &stat) != 0)
        throw std::runtime_error("no entry " + name);
    return {stat.comp_method, stat.comp_size, stat.crc};
}

std::vector<std::string> XlsxReader::sheet_names() const
{
    std::vector<std::string> names;
    const auto workbook = parse(entry("xl/workbook.xml"));
    for (pugi::xml_node sheet : workbook.document_element().child("sheets").children("sheet"))
        names.emplace_back(sheet.attribute("name").value());
    return names;
}

std::string XlsxReader::sheet_part(const std::string& sheet) const
{
    const auto workbook = parse(entry("xl/workbook.xml"));
    const auto relations = parse(entry("xl/_rels/workbook.xml.rels"));
    const std::string id = workbook.document_element()
                               .child("sheets")
                               .find_child_by_attribute("sheet", "name", sheet.c_str())
                               .attribute("r:id")
                               .value();
    const auto relation = relations.document_element().find_child_by_attribute("Relationship", "Id", id.c_str());
    if (id.empty() || !relation)
        throw std::runtime_error("no sheet " + sheet);
    return resolve("xl/workbook.xml", relation.attribute("Target").value());
}

std::string XlsxReader::dimension(const std::string& sheet) const
{
    const std::string xml = entry(sheet_part(sheet));
    const auto start = xml.find("<dimension ref=\"");
    if (start == std::string::npos)
        return {};
    const auto value = start + 16;
    return xml.substr(value, xml.find('"', value) - value);
}

void XlsxReader::for_each_row(const std::string& sheet,
                              const std::function<void(std::size_t row, const Row&)>& visit) const
{
    const std::string xml = entry(sheet_part(sheet));
    for (auto start = xml.find("<row"); start != std::string::npos; start = xml.find("<row", start + 1)) {
        const char after = xml[start + 4];
        if (after != ' ' && after != '>' && after != '/')
            continue;
        const auto tag_end = xml.find('>', start);
        const auto end = xml[tag_end - 1] == '/' ? tag_end + 1 : xml.find("</row>", tag_end) + 6;
        const auto fragment = parse(xml.substr(start, end - start));
        const pugi::xml_node row_node = fragment.document_element();
        Row row;
        for (pugi::xml_node c : row_node.children("c")) {
            const std::string_view type = c.attribute("t").value();
            Cell cell{std::monostate{}, c.attribute("s").value()};
            if (type == "inlineStr")
                cell.value = text_of_runs(c.child("is"));
            else if (type == "s")
                cell.value = shared_strings_.at(c.child("v").text().as_uint());
            else if (type == "str" || type == "e")
                cell.value = decode_cell_text(c.child("v").text().get());
            else if (c.child("v"))
                cell.value = parse_number(c.child("v").text().get());
            row[column_of(c.attribute("r").value())] = cell;
        }
        visit(row_node.attribute("r").as_ullong(), row);
        start = end - 1;
    }
}

std::map<std::string, XlsxReader::Cell> XlsxReader::cells(const std::string& sheet) const
{
    std::map<std::string, Cell> cells;
    for_each_row(sheet, [&](std::size_t row, const Row& values) {
        for (const auto& [column, cell] : values)
            cells[column_letters(column) + std::to_string(row)] = cell;
    });
    return cells;
}

std::vector<std::string> XlsxReader::chart_parts() const
{
    std::vector<std::string> parts;
    const auto types = parse(entry("[Content_Types].xml"));
    for (pugi::xml_node type : types.document_element().children("Override"))
        if (type.attribute("ContentType").value() == chart_type)
            parts.push_back(std::string(type.attribute("PartName").value()).substr(1));
    return parts;
}

std::vector<std::string> XlsxReader::chart_formulas() const
{
    std::vector<std::string> formulas;
    for (const std::string& part : chart_parts()) {
        const auto chart = parse(entry(part));
        for (const pugi::xpath_node& f : chart.select_nodes("//c:ser//c:f"))
            formulas.emplace_back(f.node().text().get());
    }
    return formulas;
}

std::vector<XlsxReader::ValueAxisSeen> XlsxReader::chart_value_axes() const
{
    std::vector<ValueAxisSeen> axes;
    const auto bound = [](const pugi::xml_node& axis, const char* name) -> std::optional<double> {
        const pugi::xml_attribute value = axis.child("c:scaling").child(name).attribute("val");
        return value ? std::optional<double>(value.as_double()) : std::nullopt;
    };
    for (const std::string& part : chart_parts()) {
        const auto chart = parse(entry(part));
        for (const pugi::xpath_node& found : chart.select_nodes("//c:valAx")) {
            const pugi::xml_node axis = found.node();
            const std::string position = axis.child("c:axPos").attribute("val").value();
            if (position != "l" && position != "r")
                continue;
            ValueAxisSeen seen{bound(axis, "c:min"), bound(axis, "c:max"), {}};
            for (const pugi::xpath_node& run : axis.select_nodes("c:title//a:t"))
                seen.title += run.node().text().get();
            axes.push_back(seen);
        }
    }
    return axes;
}

std::vector<std::string> XlsxReader::chart_blanks() const
{
    std::vector<std::string> blanks;
    for (const std::string& part : chart_parts())
        blanks.emplace_back(parse(entry(part)).select_node("//c:dispBlanksAs").node().attribute("val").value());
    return blanks;
}
