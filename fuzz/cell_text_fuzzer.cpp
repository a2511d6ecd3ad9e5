#include "SheetRowXml.h"
#include "XlsxText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Any text written in a cell, as the serial number, note, time and unit
// texts are, must read back as the same text, with malformed UTF-8 replaced
// the way the workbook layer defines it: each byte that does not begin a
// well-formed sequence becomes U+FFFD. The reference for well-formed is the
// byte-range table of UTF-8. The cells go through the writer's row XML and
// the test reader's row parse in memory; template_workbook_test keeps a round
// trip through a whole saved workbook.

namespace {

// The reference is not what is fuzzed: its branches would only steer the
// fuzzer and slow it down.
#define REFERENCE __attribute__((no_sanitize("coverage")))

// Length of the well-formed sequence at text[at], 0 when there is none.
REFERENCE std::size_t well_formed_length(const std::string& text, std::size_t at)
{
    struct Form {
        unsigned char lead_low, lead_high, second_low, second_high;
        std::size_t length;
    };
    static constexpr Form forms[] = {
        {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (const Form& form : forms) {
        if (byte(at) < form.lead_low || byte(at) > form.lead_high)
            continue;
        if (text.size() - at < form.length)
            return 0;
        if (form.length > 1 && (byte(at + 1) < form.second_low || byte(at + 1) > form.second_high))
            return 0;
        for (std::size_t i = at + 2; i < at + form.length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF)
                return 0;
        return form.length;
    }
    return 0;
}

REFERENCE std::string sanitised(const std::string& text)
{
    std::string out;
    out.reserve(3 * text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = well_formed_length(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

void expect_text(const SheetRow& row, std::size_t column, const std::string& text)
{
    const auto cell = row.find(column);
    const std::string* read = cell == row.end() ? nullptr : std::get_if<std::string>(&cell->second.value);
    if (!read || *read != text) {
        std::fprintf(stderr, "column %zu reads back as %s\n", column, read ? read->c_str() : "(no text)");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Styled like the template's time column, so the cell's attributes vary too.
    static const CellXmlWriter writer({"3"});
    static std::vector<CellValue> cells(1);
    cells[0] = std::string(reinterpret_cast<const char*>(data), size);
    const std::string& text = std::get<std::string>(cells[0]);
    std::string xml;
    xml.reserve(64 + 8 * size);
    writer.append_row(xml, 3, cells);

    const auto [number, row] = read_row(xml);
    if (number != 3 || row.size() != 1 || row.begin()->second.style != "3") {
        std::fprintf(stderr, "the row around the text differs: %s\n", xml.c_str());
        std::abort();
    }
    expect_text(row, 1, sanitised(text));
    return 0;
}
