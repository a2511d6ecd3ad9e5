/*
 * Checks extend_chart_ranges, which moves the end of a chart's cell ranges down to the last
 * appended row. Each test builds a one-series chart part as text and compares the whole returned
 * text with the same part built from the expected formula, so a change anywhere else in the part
 * fails too. An empty optional means that there was nothing to extend.
 */
#include "ChartRanges.h"

#include <gtest/gtest.h>

namespace {

// The formula goes in as raw XML, so an ampersand must already be escaped. The series name always
// refers to TempData!$C$2, a single cell that has to come back unchanged.
std::string chart_part(const std::string& formula, const std::string& prefix = "c:")
{
    const std::string p = prefix;
    // The prefix includes its colon, which the declaration must not: "chart:" gives xmlns:chart,
    // and an empty prefix makes this the default namespace.
    const std::string binding = prefix.empty() ? "xmlns" : "xmlns:" + prefix.substr(0, prefix.size() - 1);
    return "<?xml version=\"1.0\"?>\n<" + p + "chartSpace " + binding
        + "=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><" + p + "ser>  <" + p + "tx><" + p + "strRef><"
        + p + "f>TempData!$C$2</" + p + "f></" + p + "strRef></" + p + "tx><" + p + "xVal><" + p + "numRef><" + p + "f>"
        + formula + "</" + p + "f></" + p + "numRef></" + p + "xVal></" + p + "ser></" + p + "chartSpace>";
}

struct RangeCase {
    // The plain sheet name, without the quotes, doubled apostrophes or XML escapes that the
    // formula needs.
    std::string sheet;
    std::string formula;
    std::string extended;  // "" when the part stays as it is
};

TEST(ChartRanges, ExtendOnlyRangesOfTheSheetThatStartAtTheFirstAppendedRow)
{
    const RangeCase cases[] = {
        {"TempData", "TempData!$B$3:$B$3", "TempData!$B$3:$B$250"},
        {"TempData", "TempData!B3:B3", "TempData!B3:B250"},
        {"TempData", "TempData!$C$3:$C$10", "TempData!$C$3:$C$250"},
        {"TempData", "'TempData'!$C$3:$C$3", "'TempData'!$C$3:$C$250"},
        {"Temp 'Data'", "'Temp ''Data'''!$B$3:$B$3", "'Temp ''Data'''!$B$3:$B$250"},
        {"R&D", "'R&amp;D'!$B$3:$B$3", "'R&amp;D'!$B$3:$B$250"},
        {"TempData", "Other!$B$3:$B$3", ""},
        {"TempData", "TempData!$B$2:$B$3", ""},
        {"TempData", "TempData!$B$4:$B$4", ""},
        {"TempData", "TempData!$B$3", ""},
        {"TempData", "(TempData!$B$3:$B$3,TempData!$B$5:$B$6)", ""},
        {"TempData", "TempDataX!$B$3:$B$3", ""},
    };
    for (const RangeCase& c : cases) {
        // Row 3 is the first appended row and 250 the last. The start row decides: $C$3:$C$10 is
        // extended although it ends past row 3, while ranges starting at row 2 or 4 are left
        // alone.
        const auto result = extend_chart_ranges(chart_part(c.formula), c.sheet, 3, 250);
        if (c.extended.empty())
            EXPECT_FALSE(result) << c.formula;
        else
            EXPECT_EQ(result.value_or(""), chart_part(c.extended)) << c.formula;
    }
}

TEST(ChartRanges, FollowTheChartNamespaceWhateverItsPrefix)
{
    for (const std::string prefix : {"", "chart:"}) {
        const auto result = extend_chart_ranges(chart_part("TempData!$B$3:$B$3", prefix), "TempData", 3, 7);
        EXPECT_EQ(result.value_or(""), chart_part("TempData!$B$3:$B$7", prefix)) << prefix;
    }
    // The usual prefix bound to another namespace: the c:f here is no chart formula.
    EXPECT_FALSE(extend_chart_ranges("<c:chartSpace xmlns:c=\"urn:other\"><c:f>TempData!$B$3:$B$3</c:f></c:chartSpace>",
                                     "TempData", 3, 7));
}

}  // namespace
