/*
 * Opens an .xlsx package with libzip and reports what is stored in it: raw entries, sheets, cells
 * and chart details. The constructor opens the archive and loads the shared strings, which later
 * row reads look up by index. Sheet methods go from a sheet's name through the workbook
 * relationships to its part, and chart methods start from the parts that the content types list as
 * charts. Parts are unpacked and parsed anew on each call, so the object holds little more than
 * the archive and the strings.
 */
#include "XlsxReader.h"

#include "SheetRowXml.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

// Owns the open archive. Discarding closes it without writing anything, and it also happens when
// the constructor throws after opening, since the member already exists by then.
struct XlsxReader::Archive {
    zip_t* zip = nullptr;
    ~Archive() { zip_discard(zip); }
};

namespace {

constexpr std::string_view chart_type = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// Keeps the final slash, so a name can be added directly: xl/workbook.xml gives xl/. A part
// without a slash gives an empty folder, because npos + 1 is 0.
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
    // Each ../ drops one folder; the slash at the end is cut first, or folder_of would return the
    // same folder. From xl/worksheets/sheet1.xml, ../drawings/drawing1.xml becomes
    // xl/drawings/drawing1.xml.
    while (target.compare(0, 3, "../") == 0) {
        folder = folder_of(folder.substr(0, folder.size() - 1));
        target = target.substr(3);
    }
    return folder + target;
}

}  // namespace

// There is no zero digit in column letters, hence the - 1 in both places: 28 gives B and then A,
// so AB, and 26 gives Z. Column 0 gives an empty text.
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
    const auto workbook_relations = parse_xml(entry("xl/_rels/workbook.xml.rels"));
    for (pugi::xml_node relation : workbook_relations.document_element().children("Relationship")) {
        const std::string type = relation.attribute("Type").value();
        // Compares only the last 14 characters, the length of "/sharedStrings", so the namespace
        // before them does not matter. A workbook without such a part leaves the list empty.
        if (type.size() > 14 && type.substr(type.size() - 14) == "/sharedStrings") {
            const auto strings = parse_xml(entry(resolve("xl/workbook.xml", relation.attribute("Target").value())));
            // Cells refer to these by position, so each item is added in document order, even when
            // its text is empty.
            for (pugi::xml_node item : strings.document_element().children("si"))
                shared_strings_.push_back(text_of_runs(item));
        }
    }
}

// Defaulted here and not in the class, because deleting the Archive needs its full definition.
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
    // The size from zip_stat is that of the unpacked data, so a single read can fill the buffer.
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    // A failed open counts as -1 bytes read, so it ends in the same exception as a short read. The
    // file is closed before the throw, so it doesn't leak.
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
    // Comes from the archive's directory, without unpacking the entry.
    return {stat.comp_method, stat.comp_size, stat.crc};
}

std::vector<std::string> XlsxReader::sheet_names() const
{
    std::vector<std::string> names;
    const auto workbook = parse_xml(entry("xl/workbook.xml"));
    for (pugi::xml_node sheet : workbook.document_element().child("sheets").children("sheet"))
        names.emplace_back(sheet.attribute("name").value());
    return names;
}

std::string XlsxReader::sheet_part(const std::string& sheet) const
{
    const auto workbook = parse_xml(entry("xl/workbook.xml"));
    const auto relations = parse_xml(entry("xl/_rels/workbook.xml.rels"));
    // Looks up the sheet's relationship id by its name. An unknown name gives a null node, from
    // which pugixml returns an empty id, and the check below turns that into an exception.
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
    // 16 is the length of the text searched for, so this is the first character of the reference.
    const auto value = start + 16;
    return xml.substr(value, xml.find('"', value) - value);
}

// Cuts the rows out of the sheet's text and parses them one at a time, so a long sheet needs no
// XML tree of its whole size. The row passed to visit lives only for that call; a visitor copies
// what it keeps.
void XlsxReader::for_each_row(const std::string& sheet,
                              const std::function<void(std::size_t row, const Row&)>& visit) const
{
    const std::string xml = entry(sheet_part(sheet));
    for (auto start = xml.find("<row"); start != std::string::npos; start = xml.find("<row", start + 1)) {
        // Skips longer element names that begin the same way, such as <rowBreaks>.
        const char after = xml[start + 4];
        if (after != ' ' && after != '>' && after != '/')
            continue;
        const auto tag_end = xml.find('>', start);
        // A row closed in its own tag ends at that tag; otherwise it runs through </row>, whose
        // six characters are added. Searching for </row> in the first case would swallow the next
        // row.
        const auto end = xml[tag_end - 1] == '/' ? tag_end + 1 : xml.find("</row>", tag_end) + 6;
        const auto [number, row] = read_row(std::string_view(xml).substr(start, end - start), shared_strings_);
        visit(number, row);
        // The loop searches from start + 1, so it goes on right behind this row.
        start = end - 1;
    }
}

std::map<std::string, XlsxReader::Cell> XlsxReader::cells(const std::string& sheet) const
{
    std::map<std::string, Cell> cells;
    for_each_row(sheet, [&](std::size_t row, const Row& values) {
        // Keys are references such as B7, built from the column and the number the row itself
        // states, not from its place in the file.
        for (const auto& [column, cell] : values)
            cells[column_letters(column) + std::to_string(row)] = cell;
    });
    return cells;
}

std::vector<std::string> XlsxReader::chart_parts() const
{
    std::vector<std::string> parts;
    const auto types = parse_xml(entry("[Content_Types].xml"));
    for (pugi::xml_node type : types.document_element().children("Override"))
        if (type.attribute("ContentType").value() == chart_type)
            parts.push_back(std::string(type.attribute("PartName").value()).substr(1));
    return parts;
}

std::vector<std::string> XlsxReader::chart_formulas() const
{
    std::vector<std::string> formulas;
    for (const std::string& part : chart_parts()) {
        const auto chart = parse_xml(entry(part));
        // Takes every formula below a series, its name's included. pugixml compares prefixes as
        // plain text, so charts have to use c: for these elements to be found.
        for (const pugi::xpath_node& f : chart.select_nodes("//c:ser//c:f"))
            formulas.emplace_back(f.node().text().get());
    }
    return formulas;
}

std::vector<XlsxReader::ValueAxisSeen> XlsxReader::chart_value_axes() const
{
    std::vector<ValueAxisSeen> axes;
    // An absent limit gives nullopt, which keeps a bound left to the spreadsheet program apart
    // from one set to 0.
    const auto bound = [](const pugi::xml_node& axis, const char* name) -> std::optional<double> {
        const pugi::xml_attribute value = axis.child("c:scaling").child(name).attribute("val");
        return value ? std::optional<double>(value.as_double()) : std::nullopt;
    };
    for (const std::string& part : chart_parts()) {
        const auto chart = parse_xml(entry(part));
        for (const pugi::xpath_node& found : chart.select_nodes("//c:valAx")) {
            const pugi::xml_node axis = found.node();
            const std::string position = axis.child("c:axPos").attribute("val").value();
            // A scatter chart has two value axes; only the vertical one, at the left or right, is
            // wanted.
            if (position != "l" && position != "r")
                continue;
            ValueAxisSeen seen{bound(axis, "c:min"), bound(axis, "c:max"), {}};
            // A title may be split into several runs, which are joined without a separator.
            for (const pugi::xpath_node& run : axis.select_nodes("c:title//a:t"))
                seen.title += run.node().text().get();
            axes.push_back(seen);
        }
    }
    return axes;
}

std::vector<XlsxReader::SeriesSeen> XlsxReader::chart_series() const
{
    std::vector<SeriesSeen> seen;
    for (const std::string& part : chart_parts()) {
        const auto chart = parse_xml(entry(part));
        for (const pugi::xpath_node& found : chart.select_nodes("//c:ser")) {
            SeriesSeen& series = seen.emplace_back();
            // Only number references, so the series name, which is a text reference, is left out
            // here, unlike in chart_formulas.
            for (const pugi::xpath_node& f : found.node().select_nodes(".//c:numRef/c:f"))
                series.formulas.emplace_back(f.node().text().get());
            for (const pugi::xml_node point : found.node().children("c:dPt")) {
                const std::string symbol = point.child("c:marker").child("c:symbol").attribute("val").value();
                // A point can be listed for other formatting, so only one with a visible marker
                // symbol counts.
                if (!symbol.empty() && symbol != "none")
                    series.marked_points.push_back(point.child("c:idx").attribute("val").as_ullong());
            }
            for (const pugi::xpath_node& cache : found.node().select_nodes(".//c:numCache")) {
                SeriesSeen::Cached& cached = series.cached.emplace_back();
                // The stated count and the points present are kept apart, since a cache leaves out
                // blank cells: a count of 5 may come with the points 0, 1 and 4.
                cached.count = cache.node().child("c:ptCount").attribute("val").as_ullong();
                for (const pugi::xml_node point : cache.node().children("c:pt"))
                    cached.points.push_back(point.attribute("idx").as_ullong());
            }
        }
    }
    return seen;
}

std::vector<std::string> XlsxReader::chart_blanks() const
{
    std::vector<std::string> blanks;
    // The parsed document is a temporary that lasts to the end of this statement, so the value is
    // copied into the list before it goes. A chart without the element adds an empty text, which
    // keeps one entry for each chart part.
    for (const std::string& part : chart_parts())
        blanks.emplace_back(parse_xml(entry(part)).select_node("//c:dispBlanksAs").node().attribute("val").value());
    return blanks;
}
