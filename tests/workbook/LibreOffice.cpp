/*
 * Runs LibreOffice through the shell to convert workbooks, and parses the CSV text it writes into
 * rows of fields. The two halves meet only through the files in the output folder.
 */
#include "LibreOffice.h"

#include "WorkbookFixtures.h"

#include <cstdlib>

namespace {

// Single quotes keep the shell from reading anything inside them; a quote in the text closes,
// escapes and reopens them, so it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

bool libreoffice_convert(const std::vector<std::string>& files, const std::string& format,
                         const std::string& out_folder, const std::string& profile_folder)
{
    std::string command = "soffice " + quoted("-env:UserInstallation=file://" + profile_folder)
        + " --headless --norestore --convert-to " + quoted(format) + " --outdir " + quoted(out_folder);
    for (const std::string& file : files)
        command += " " + quoted(file);
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

CsvTable read_csv(const std::string& path)
{
    const std::string text = file_bytes(path);
    CsvTable table;
    std::vector<std::string> row;
    std::string field;
    bool in_quotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_quotes) {
            // Inside quotes a doubled quote stands for one: "a ""b""" gives a "b". The extra step
            // of i skips the second of the pair.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[i++];
            else if (c == '"')
                in_quotes = false;
            else
                field += c;
        } else if (c == '"') {
            in_quotes = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            // A moved-from string has no certain content, so it is cleared before the next field.
            field.clear();
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            // Steps over the \r so that \r\n ends one row, not two.
            i += c == '\r';
            row.push_back(std::move(field));
            field.clear();
            table.push_back(std::move(row));
            row.clear();
        } else {
            field += c;
        }
    }
    // Keeps a last row that has no line end; after a final line end nothing is left, and no empty
    // row is added.
    if (!field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        table.push_back(std::move(row));
    }
    return table;
}
