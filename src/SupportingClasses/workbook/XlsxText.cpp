/*
 * Turns cell values into sheet XML, and A1 references into row and column numbers and back. Single
 * cells and whole rows both end in append_cell_in_row, which writes the reference, the column's
 * style and then a number or an inline string; strings pass through append_cell_text on the way.
 * Output is appended to the caller's string. The style and name tables of the writer are filled in
 * its constructor and only read afterwards.
 */
#include "XlsxText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// Takes four hex digits from the highest down, so code must fit in 16 bits: 0x1F gives "_x001F_".
void append_escaped_code_unit(std::string& out, unsigned code)
{
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex_digits[(code >> shift) & 0xF];
    out += '_';
}

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters written as _xHHHH_: those XML 1.0 cannot hold, and CR.
bool written_as_escape(std::string_view text, std::size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    // CR falls under 0x20 and is escaped, while tab and LF stay as they are.
    if (c < 0x20)
        return c != '\t' && c != '\n';
    // The UTF-8 bytes of U+FFFE and U+FFFF. substr shortens at the end of the text, so a sequence
    // cut off there simply does not match.
    const std::string_view next = text.substr(at, 3);
    return next == "\xEF\xBF\xBE" || next == "\xEF\xBF\xBF";
}

// Readers turn "_xHHHH_" into a character, so its underscore must be guarded,
// also where the closing underscore is the start of an escape written next.
bool starts_escape_pattern(std::string_view text, std::size_t at)
{
    // The size test comes first because the reads below go up to at + 6.
    if (text.size() - at < 7 || text[at + 1] != 'x')
        return false;
    for (std::size_t i = at + 2; i < at + 6; ++i)
        if (!is_hex_digit(text[i]))
            return false;
    // With "_x0041" followed by the byte 0x01, the byte is written as "_x0001_", and its first
    // underscore would complete "_x0041_", which reads back as "A".
    return text[at + 6] == '_' || written_as_escape(text, at + 6);
}

// Length of the well-formed UTF-8 sequence at text[at] (a byte of 0x80 or
// above) and its code point; length 0 when malformed.
std::size_t utf8_sequence(std::string_view text, std::size_t at, unsigned& code)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    std::size_t length = 0;
    unsigned minimum = 0;
    // Bytes 0x80 to 0xC1 are continuation bytes or could only begin overlong forms, and those
    // above 0xF4 lead past U+10FFFF, so they all end in the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = at + 1; i < at + length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // E0 80 80 has the right shape but decodes to 0, below the minimum of 0x800 for three bytes:
    // an overlong form. ED A0 80 decodes to the surrogate 0xD800.
    if (code < minimum || code > 0x10FFFF || surrogate)
        return 0;
    return length;
}

// Readers may trim whitespace at the ends of a text unless it is marked; inner whitespace needs no
// mark.
bool needs_space_preserved(std::string_view text)
{
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    return !text.empty() && (is_space(text.front()) || is_space(text.back()));
}

}  // namespace

// Copies runs of plain bytes in one go, with plain_start marking where the uncopied run begins.
// For "a<b" it flushes "a", writes "&lt;", moves plain_start to 2 and flushes "b" after the loop.
void append_cell_text(std::string& out, std::string_view utf8)
{
    std::size_t plain_start = 0;
    const auto flush_plain = [&](std::size_t end) { out.append(utf8, plain_start, end - plain_start); };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const bool plain_ascii = c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '_';
        if (plain_ascii || c == '\t' || c == '\n') {
            ++i;
            continue;
        }
        flush_plain(i);
        std::size_t consumed = 1;
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '_') {
            // Only the underscore is replaced and the rest follows as plain text, so "_x0041_"
            // becomes "_x005F_x0041_".
            out += starts_escape_pattern(utf8, i) ? "_x005F_" : "_";
        } else if (c < 0x20) {
            append_escaped_code_unit(out, c);
        } else {
            unsigned code = 0;
            consumed = utf8_sequence(utf8, i, code);
            if (consumed == 0) {
                out += "\xEF\xBF\xBD";
                // Skipping a single byte lets decoding resume at the next one, so a valid
                // character right after a broken lead byte is kept.
                consumed = 1;
            } else if (code == 0xFFFE || code == 0xFFFF) {
                append_escaped_code_unit(out, code);
            } else {
                out.append(utf8, i, consumed);
            }
        }
        i += consumed;
        plain_start = i;
    }
    flush_plain(utf8.size());
}

void append_number(std::string& out, double value)
{
    // The longest shortest-form doubles, such as -2.2250738585072014e-308, take 24 characters, so
    // the conversion fits.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string column_name(std::size_t column)
{
    std::string name;
    // The letters have no zero, so one is taken off at each step: 28 gives 'B' (27 % 26 = 1), then
    // 27 / 26 = 1 gives 'A', making "AB". Column 0 gives an empty string.
    for (; column > 0; column = (column - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    return name;
}

std::optional<CellReference> parse_cell_reference(std::string_view a1)
{
    std::size_t i = 0;
    const auto skip_dollar = [&] {
        if (i < a1.size() && a1[i] == '$')
            ++i;
    };
    skip_dollar();
    CellReference cell;
    const std::size_t letters_start = i;
    // Stopping after three letters keeps the sum small; a fourth letter is then refused as a row
    // number.
    for (; i < a1.size() && a1[i] >= 'A' && a1[i] <= 'Z' && i - letters_start < 3; ++i)
        cell.column = cell.column * 26 + static_cast<std::size_t>(a1[i] - 'A' + 1);
    if (i == letters_start)
        return std::nullopt;
    skip_dollar();
    // Refusing a leading zero also rules out row 0.
    if (i == a1.size() || a1[i] == '0')
        return std::nullopt;
    const auto result = std::from_chars(a1.data() + i, a1.data() + a1.size(), cell.row);
    // The digits must reach the end, so "A1:B2" is refused; a row too large for its type is
    // reported in ec.
    const bool whole = result.ec == std::errc() && result.ptr == a1.data() + a1.size();
    if (!whole || cell.row > xlsx_max_rows || cell.column > xlsx_max_columns)
        return std::nullopt;
    return cell;
}

std::string format_cell_reference(const CellReference& cell)
{
    return column_name(cell.column) + std::to_string(cell.row);
}

CellXmlWriter::CellXmlWriter(std::vector<std::string> column_styles)
    : column_styles_(std::move(column_styles))
{
    // Columns past the cache are named on demand, so this number affects speed and not output.
    constexpr std::size_t cached_names = 64;
    for (std::size_t column = 1; column <= cached_names; ++column)
        column_names_.push_back(column_name(column));
}

void CellXmlWriter::append_cell(std::string& out, const CellReference& cell, const CellValue& value) const
{
    char row[24];
    const auto row_end = std::to_chars(row, row + sizeof row, cell.row).ptr;
    append_cell_in_row(out, cell.column, std::string_view(row, static_cast<std::size_t>(row_end - row)), value);
}

void CellXmlWriter::append_row(std::string& out, std::size_t row, const std::vector<CellValue>& cells) const
{
    const auto is_empty = [](const CellValue& value) { return std::holds_alternative<std::monostate>(value); };
    // Also true for an empty vector, so a row without cells is left out too.
    if (std::all_of(cells.begin(), cells.end(), is_empty))
        return;
    char number[24];
    const auto number_end = std::to_chars(number, number + sizeof number, row).ptr;
    const std::string_view row_text(number, static_cast<std::size_t>(number_end - number));
    out += "<row r=\"";
    out += row_text;
    out += "\">";
    // Empty cells are skipped, and the reference in each written cell keeps the others in place:
    // values 1, empty, 3 in row 5 give A5 and C5.
    for (std::size_t i = 0; i < cells.size(); ++i)
        append_cell_in_row(out, i + 1, row_text, cells[i]);
    out += "</row>";
}

void CellXmlWriter::append_cell_in_row(std::string& out, std::size_t column, std::string_view row,
                                       const CellValue& value) const
{
    if (std::holds_alternative<std::monostate>(value))
        return;
    out += "<c r=\"";
    if (column <= column_names_.size())
        out += column_names_[column - 1];
    else
        out += column_name(column);
    out += row;
    out += '"';
    // Written while the start tag is still open; columns beyond the style list get no style.
    if (column <= column_styles_.size() && !column_styles_[column - 1].empty()) {
        out += " s=\"";
        out += column_styles_[column - 1];
        out += '"';
    }

    const double* number = std::get_if<double>(&value);
    if (number && std::isfinite(*number)) {
        out += "><v>";
        append_number(out, *number);
        out += "</v></c>";
        return;
    }
    std::string_view text;
    // The view points at a literal or into value, and both outlive its use below.
    if (number)
        text = std::isnan(*number) ? "nan" : (*number > 0 ? "inf" : "-inf");
    else
        text = std::get<std::string>(value);
    // An inline string keeps the text in the cell itself, so no shared string table has to be
    // updated.
    out += needs_space_preserved(text) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
    append_cell_text(out, text);
    out += "</t></is></c>";
}
