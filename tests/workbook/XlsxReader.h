#pragma once

#include "CellValue.h"
#include "SheetRowXml.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small reader of saved workbooks for tests, written apart from the
// writer so that the two check each other. Reads what our writer, our
// template and common spreadsheet programs produce (unprefixed SpreadsheetML).
class XlsxReader {
public:
    using Cell = SheetCell;
    using Row = SheetRow;

    struct EntryInfo {
        std::uint16_t method = 0;
        std::uint64_t compressed_size = 0;
        std::uint32_t crc = 0;
    };

    // Throws std::runtime_error when the file is no zip.
    explicit XlsxReader(const std::string& path);
    ~XlsxReader();

    std::vector<std::string> entry_names() const;
    std::string entry(const std::string& name) const;  // uncompressed bytes
    EntryInfo entry_info(const std::string& name) const;

    std::vector<std::string> sheet_names() const;
    std::string sheet_part(const std::string& sheet) const;
    std::string dimension(const std::string& sheet) const;

    // Keyed by A1 reference.
    std::map<std::string, Cell> cells(const std::string& sheet) const;
    // Row by row without holding the sheet's cells, for sheets of a million rows.
    void for_each_row(const std::string& sheet, const std::function<void(std::size_t row, const Row&)>& visit) const;

    // The formula of every series range (c:f) in every chart part, in order.
    std::vector<std::string> chart_formulas() const;
    std::vector<std::string> chart_parts() const;

    // The vertical value axes of every chart part, in order.
    struct ValueAxisSeen {
        std::optional<double> min;
        std::optional<double> max;
        std::string title;  // its text runs joined
    };
    std::vector<ValueAxisSeen> chart_value_axes() const;
    // Every series of every chart part, in order.
    struct SeriesSeen {
        std::vector<std::string> formulas;       // of its values (c:f), in order
        std::vector<std::size_t> marked_points;  // data points (c:dPt) given a marker of their own
        // The values as the program that saved the workbook read them
        // (c:numCache), per range: the point count and the points that hold a value.
        struct Cached {
            std::size_t count = 0;
            std::vector<std::size_t> points;
        };
        std::vector<Cached> cached;
    };
    std::vector<SeriesSeen> chart_series() const;
    // dispBlanksAs of every chart part, in order ("" when not given).
    std::vector<std::string> chart_blanks() const;

private:
    struct Archive;
    std::unique_ptr<Archive> archive_;
    std::vector<std::string> shared_strings_;
};

std::string column_letters(std::size_t column);
