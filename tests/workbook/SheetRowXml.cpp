/*
 * Turns the XML of one sheet row into typed cells keyed by column number. read_row parses the
 * fragment and picks by each cell's type where its value lies, using text_of_runs for inline text
 * and decode_cell_text to undo escapes. Parse errors, bad numbers and bad shared string indexes
 * surface as exceptions.
 */
#include "SheetRowXml.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

// Reads the letters as a number in base 26 with A as 1, and stops at the row digits: AB12 gives 1
// * 26 + 2 = 28. A reference without letters gives 0.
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

// Writes one to three bytes, enough for the four hex digits of an escape: 0xE9 becomes C3 A9.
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
    // The whole text has to be a number, so "12x" throws instead of reading as 12. from_chars also
    // ignores the locale, which could otherwise expect a decimal comma.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        throw std::runtime_error("not a number: " + std::string(text));
    return value;
}

}  // namespace

pugi::xml_document parse_xml(std::string_view xml)
{
    pugi::xml_document document;
    // By default pugixml drops text made only of white space; the extra flag keeps it.
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        throw std::runtime_error("unreadable XML");
    return document;
}

std::string text_of_runs(const pugi::xml_node& node)
{
    // A direct <t> is taken alone; the <r> runs are read only when there is none.
    if (pugi::xml_node t = node.child("t"))
        return decode_cell_text(t.text().get());
    std::string text;
    for (pugi::xml_node run : node.children("r"))
        text += decode_cell_text(run.child("t").text().get());
    return text;
}

std::string decode_cell_text(std::string_view text)
{
    const auto is_hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    std::string plain;
    for (std::size_t i = 0; i < text.size();) {
        // The length test comes first and keeps the indexes in range. In "a_x000A_b" the seven
        // characters from the underscore become one line feed, while an underscore that begins no
        // full escape is kept as text.
        const bool escape = text.size() - i >= 7 && text[i] == '_' && text[i + 1] == 'x' && text[i + 6] == '_'
            && is_hex(text[i + 2]) && is_hex(text[i + 3]) && is_hex(text[i + 4]) && is_hex(text[i + 5]);
        if (!escape) {
            // Up to the next underscore, which may begin an escape.
            const std::size_t next = std::min(text.find('_', i + 1), text.size());
            plain.append(text, i, next - i);
            i = next;
            continue;
        }
        unsigned code = 0;
        std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
        append_utf8(plain, code);
        // Goes past the whole escape, so its result is not decoded again: "_x005F_x000A_" gives
        // the plain text "_x000A_".
        i += 7;
    }
    return plain;
}

std::pair<std::size_t, SheetRow> read_row(std::string_view row_xml, const std::vector<std::string>& shared_strings)
{
    const auto fragment = parse_xml(row_xml);
    const pugi::xml_node row_node = fragment.document_element();
    SheetRow row;
    for (pugi::xml_node c : row_node.children("c")) {
        const std::string_view type = c.attribute("t").value();
        SheetCell cell{std::monostate{}, c.attribute("s").value()};
        if (type == "inlineStr")
            cell.value = text_of_runs(c.child("is"));
        else if (type == "s")
            cell.value = shared_strings.at(c.child("v").text().as_uint());
        else if (type == "str" || type == "e")
            cell.value = decode_cell_text(c.child("v").text().get());
        else if (c.child("v"))
            cell.value = parse_number(c.child("v").text().get());
        // A cell without a value is still entered, holding only its style, so callers can tell it
        // from a cell that is not there.
        row[column_of(c.attribute("r").value())] = cell;
    }
    return {row_node.attribute("r").as_ullong(), row};
}
