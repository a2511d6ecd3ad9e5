/*
 * Checks that cell text, numbers and cell references are written in the expected form and come
 * back unchanged. Text is compared with its escaped form, then sent through an XML parser and
 * decode_cell_text. Numbers are compared as text and parsed back, and references are tried at and
 * just past the sheet's edges.
 */
#include "XlsxReader.h"
#include "XlsxText.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cfloat>
#include <charconv>
#include <cmath>

namespace {

// What a reader gets back from the written element content.
std::string read_back(const std::string& written)
{
    const std::string xml = "<t>" + written + "</t>";
    pugi::xml_document document;
    // Without parse_ws_pcdata the parser would drop text made only of whitespace. The default
    // flags also turn a raw CR LF into LF, so a carriage return survives only as an escape. EXPECT
    // is used because ASSERT cannot leave a function that returns a value.
    EXPECT_TRUE(document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata)) << xml;
    return decode_cell_text(document.child("t").text().get());
}

struct TextCase {
    std::string input;
    std::string written;
    std::string read;  // when it differs from input
};

TEST(CellText, WritesEveryTextSoThatItReadsBack)
{
    // Text that already looks like an escape gets its first underscore written as _x005F_: _x0041_
    // becomes _x005F_x0041_, which decodes to the original rather than to "A". The explicit length
    // 7 keeps the nul inside its string.
    const TextCase cases[] = {
        {"Mar-05-2021 14:07:09", "Mar-05-2021 14:07:09", ""},
        {"a < b & c > d", "a &lt; b &amp; c &gt; d", ""},
        {"\"double\" 'single'", "\"double\" 'single'", ""},
        {"bell\x07 nul", "bell_x0007_ nul", ""},
        {std::string("nul\0end", 7), "nul_x0000_end", ""},
        {"cr\r\nlf\ttab", "cr_x000D_\nlf\ttab", ""},
        {"_x0041_", "_x005F_x0041_", ""},
        {"a_x00fF_b_x005F_", "a_x005F_x00fF_b_x005F_x005F_", ""},
        {"_x41_ _xZZZZ_ _x0041", "_x41_ _xZZZZ_ _x0041", ""},
        // The underscore that would close the pattern begins an escape written next.
        {"_x0041\x08 _xBEEF\r _x00fF\xEF\xBF\xBF", "_x005F_x0041_x0008_ _x005F_xBEEF_x000D_ _x005F_x00fF_xFFFF_", ""},
        {"\xF0\x9F\x98\x80 25 \xC2\xB0"
         "C",
         "\xF0\x9F\x98\x80 25 \xC2\xB0"
         "C",
         ""},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "_xFFFE__xFFFF_", ""},
        // Malformed UTF-8 (a cut sequence, an overlong form, a surrogate) becomes U+FFFD.
        {"cut \xC3", "cut \xEF\xBF\xBD", "cut \xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const TextCase& c : cases) {
        std::string written;
        append_cell_text(written, c.input);
        EXPECT_EQ(written, c.written) << c.input;
        // An empty read stands for the input itself, so only malformed input needs its own
        // expected text.
        EXPECT_EQ(read_back(written), c.read.empty() ? c.input : c.read) << c.input;
    }
}

TEST(CellText, NumbersTakeTheShortestFormThatReadsBackExactly)
{
    const std::pair<double, const char*> forms[] = {{0.0, "0"},
                                                    {1.0, "1"},
                                                    {0.1, "0.1"},
                                                    {-21.25, "-21.25"},
                                                    {1e21, "1e+21"},
                                                    {1e-7, "1e-07"},
                                                    {21.649937507812034, "21.649937507812034"}};
    for (const auto& [value, form] : forms) {
        std::string written;
        append_number(written, value);
        EXPECT_EQ(written, form);
    }
    // The extremes of double and values needing up to 17 digits, such as -0.1 * 3, must return bit
    // for bit, hence no tolerance. None of them is 0, so a failed parse, which leaves read at 0,
    // fails too.
    for (const double value : {1.0 / 3, DBL_MAX, DBL_MIN, 5e-324, 123456789.000001, -0.1 * 3}) {
        std::string written;
        append_number(written, value);
        double read = 0;
        std::from_chars(written.data(), written.data() + written.size(), read);
        EXPECT_EQ(read, value) << written;
    }
}

TEST(CellReferences, ConvertBetweenLettersAndNumbersWithinTheSheet)
{
    // Letters count from A = 1 with no zero digit, so names grow after a full set: 26 * 26 + 26 =
    // 702 is ZZ and 703 is AAA.
    const std::pair<std::size_t, const char*> names[] = {{1, "A"},    {26, "Z"},    {27, "AA"},
                                                         {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [column, name] : names)
        EXPECT_EQ(column_name(column), name);

    const auto b12 = parse_cell_reference("B12");
    ASSERT_TRUE(b12);
    EXPECT_EQ(b12->row, 12u);
    EXPECT_EQ(b12->column, 2u);
    // Dollar signs are accepted when parsing and absent from the formatted result.
    const auto last = parse_cell_reference("$XFD$1048576");
    ASSERT_TRUE(last);
    EXPECT_EQ(format_cell_reference(*last), "XFD1048576");
    // XFE1 and A1048577 lie one column and one row past the last cell; the others break the form,
    // for example by a lower-case letter, a leading zero or a doubled dollar.
    for (const char* bad : {"", "B", "12", "b1", "A0", "A01", "XFE1", "A1048577", "B1x", "B-1", "$$B1"})
        EXPECT_FALSE(parse_cell_reference(bad)) << bad;
}

}  // namespace
