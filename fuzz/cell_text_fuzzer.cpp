#include "TemplateWorkbook.h"
#include "XlsxReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Any text set in a cell of the template (B1, as the serial number is) and
// streamed in an appended row (A and D, as time and unit are) must read back
// as the same text, with malformed UTF-8 replaced the way the workbook layer
// defines it: each byte that does not begin a well-formed sequence becomes
// U+FFFD. The reference for well-formed is the byte-range table of UTF-8.

namespace {

// Length of the well-formed sequence at text[at], 0 when there is none.
std::size_t well_formed_length(const std::string& text, std::size_t at)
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

std::string sanitised(const std::string& text)
{
    std::string out;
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

class OneRow final : public RowSource {
public:
    explicit OneRow(const std::string& text)
        : text_(text)
    {
    }
    std::size_t row_count() const override { return 1; }
    void fill_row(std::size_t, std::vector<CellValue>& cells) const override
    {
        cells = {CellValue(text_), CellValue(1.5), CellValue(21.0), CellValue(text_)};
    }

private:
    const std::string& text_;
};

// One file, saved over again by every input; removed when the run ends.
class SavedFile {
public:
    SavedFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "caldrix-fuzz-cell-text-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
    }
    ~SavedFile() { std::filesystem::remove_all(folder_); }
    std::string path() const { return (folder_ / "saved.xlsx").string(); }

private:
    std::filesystem::path folder_;
};

void expect_text(const std::map<std::string, XlsxReader::Cell>& cells, const char* reference, const std::string& text)
{
    const auto cell = cells.find(reference);
    const std::string* read = cell == cells.end() ? nullptr : std::get_if<std::string>(&cell->second.value);
    if (!read || *read != text) {
        std::fprintf(stderr, "%s reads back as %s\n", reference, read ? read->c_str() : "(no text)");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TemplateWorkbook workbook = TemplateWorkbook::open(CALDRIX_TEMPLATE_PATH);
    workbook.select_sheet("TempData");
    workbook.set_cell("B1", CellValue(text));
    const OneRow row(text);
    workbook.append_rows(row);
    static const SavedFile saved;
    workbook.save(saved.path());

    const std::string expected = sanitised(text);
    const auto cells = XlsxReader(saved.path()).cells("TempData");
    expect_text(cells, "B1", expected);
    expect_text(cells, "A3", expected);
    expect_text(cells, "D3", expected);
    return 0;
}
