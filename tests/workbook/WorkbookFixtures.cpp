/*
 * Supplies what the workbook tests start from: temporary folders, made-up recordings, the axis
 * that goes with them, file access and a minimal workbook. The recordings are computed from the
 * row index alone, so equal arguments give equal tables. A table can be wrapped in TableRows to
 * pass as a row source, and write_plain_workbook takes the sheet XML that worksheet() builds.
 */
#include "WorkbookFixtures.h"

#include "PackageWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "caldrix-workbook-XXXXXX").string();
    // mkdtemp replaces the Xs in place with a name not in use and creates the folder, so it needs
    // the string's own writable buffer.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The overload with an error code does not throw for a failed removal, which matters because
    // an exception leaving a destructor ends the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::listing() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

TableRows::TableRows(Table rows, std::optional<ValueAxis> axis, std::vector<std::size_t> stretch_starts)
    : rows_(std::move(rows))
    , axis_(std::move(axis))
    , stretch_starts_(std::move(stretch_starts))
{
}

// Expects a double in the third cell of each row and text in the fourth cell of the first; other
// types or shorter rows throw. Without rows the range stays unset and the title is just
// "Temperature".
ValueAxis temperature_axis(const Table& rows)
{
    ValueAxis axis{std::nullopt, "Temperature"};
    for (const auto& row : rows) {
        const double value = std::get<double>(row.at(2));
        // The first value sets both ends, so the range starts from real data: 21 then 19 gives 19
        // to 21.
        if (!axis.range)
            axis.range = ValueRange{value, value};
        axis.range->lowest = std::min(axis.range->lowest, value);
        axis.range->highest = std::max(axis.range->highest, value);
    }
    if (!rows.empty())
        axis.title += " (" + std::get<std::string>(rows.front().at(3)) + ")";
    return axis;
}

Table recording(std::size_t count, const std::string& unit)
{
    Table rows;
    for (std::size_t i = 0; i < count; ++i) {
        // Two rows a second; the small offset gives the seconds more decimals, so rounding on the
        // way to the file can be noticed.
        const double seconds = static_cast<double>(i) * 0.5 + 0.000123;
        // Swings between 18.5 and 24.5 degrees Celsius.
        const double celsius = 21.5 + 3.0 * std::sin(seconds / 10.0);
        // Only the exact text for °F converts, 21.5 becoming 70.7; any other unit is passed on as
        // a label over Celsius values.
        const double value = unit == "\u00b0F" ? celsius * 1.8 + 32 : celsius;
        // Starting at 10 and wrapping at 50 keeps both parts within 10 to 59, two digits without
        // padding. The texts repeat, row 100 showing the same time as row 0, so the seconds column
        // is the one that keeps growing.
        const std::string minute = std::to_string(10 + i / 120 % 50);
        const std::string second = std::to_string(10 + i / 2 % 50);
        rows.push_back({"Mar-05-2021 14:" + minute + ":" + second, seconds, value, unit});
    }
    return rows;
}

std::string shipped_template()
{
    // Without the variable the path starts at the working directory, so tests then have to run
    // from the source folder.
    const char* source = std::getenv("CALDRIX_SOURCE_DIR");
    return std::string(source ? source : ".") + "/Assets/ExcelTemplate.xlsx";
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    // The unnamed stream closes at the end of the statement, so the file is complete before a
    // caller opens it. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The content goes in as it is, so callers escape their own text. The dimension says A1 whatever
// the rows hold.
std::string worksheet(const std::string& sheet_data)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
           "<dimension ref=\"A1\"/><sheetData>"
        + sheet_data + "</sheetData></worksheet>";
}

void write_plain_workbook(const std::string& path, const std::string& sheet_xml)
{
    const std::string relations =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Readers follow the parts as a chain: the root relationships name the workbook, its own
    // relationships name the sheet. Both can use rId1 because ids count only within one
    // relationships part. There is no shared strings part, so cells have to carry their text
    // themselves.
    write_package(
        path,
        {{"[Content_Types].xml",
          R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
          R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
          "</Types>"},
         {"_rels/.rels",
          relations + R"(<Relationship Id="rId1" Type=")" + type
              + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
         {"xl/workbook.xml",
          R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
          R"(<sheets><sheet name="TempData" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels",
          relations + R"(<Relationship Id="rId1" Type=")" + type
              + R"(worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
         {"xl/worksheets/sheet1.xml", sheet_xml}});
}
