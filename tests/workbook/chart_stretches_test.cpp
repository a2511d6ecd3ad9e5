/*
 * Checks with_stretches, which splits a series' x and y ranges at the rows where a recording was
 * interrupted. Between two stretches the formula names a blank cell, so that the line has a gap
 * there, and a stretch of a single row gets a marker, as a line through one point shows nothing.
 * The tests build a scatter chart as text, run it through with_stretches and collect formulas,
 * marked points and child order with seen_in. Charts whose ranges do not match the recording must
 * come back unchanged.
 */
#include "ChartStretches.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

namespace {

// Also compared with the marker's fill as pugixml prints it raw, so it must stay free of
// whitespace between elements.
const std::string line_colour = "<a:solidFill><a:srgbClr val=\"C0392B\"/></a:solidFill>";

// A scatter series as the template has it: a coloured line, no markers.
std::string chart_part(const std::string& sheet, const std::string& x, const std::string& y)
{
    // The sheet goes into the formulas as given, so a name that needs quotes must be passed
    // already quoted.
    return "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:scatterChart>"
           "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:spPr><a:ln w=\"19050\">"
        + line_colour + "</a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker><c:xVal><c:numRef><c:f>" + sheet
        + "!" + x + "</c:f></c:numRef></c:xVal><c:yVal><c:numRef><c:f>" + sheet + "!" + y
        + "</c:f></c:numRef></c:yVal><c:smooth val=\"0\"/></c:ser></c:scatterChart></c:plotArea></c:chart>"
          "</c:chartSpace>";
}

struct Seen {
    std::vector<std::string> formulas;
    std::vector<std::size_t> marked;
    std::vector<std::string> children;  // of the series, in order
};

// Reads the first series only. Formulas come in document order, x before y, which is the order the
// expected lists use. The checks on each marker's shape and colour are made here, so every test
// that calls this gets them.
Seen seen_in(const std::string& chart)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(chart.c_str()));
    Seen seen;
    const pugi::xml_node series = document.select_node("//c:ser").node();
    for (const pugi::xml_node child : series.children())
        seen.children.emplace_back(child.name());
    for (const pugi::xpath_node f : series.select_nodes(".//c:f"))
        seen.formulas.emplace_back(f.node().text().get());
    for (const pugi::xml_node point : series.children("c:dPt")) {
        seen.marked.push_back(point.child("c:idx").attribute("val").as_ullong());
        EXPECT_STREQ(point.child("c:marker").child("c:symbol").attribute("val").value(), "circle");
        std::ostringstream fill;
        point.child("c:marker").child("c:spPr").child("a:solidFill").print(fill, "", pugi::format_raw);
        EXPECT_EQ(fill.str(), line_colour) << "the marker takes the line's colour";
    }
    return seen;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + ";";
    return all;
}

struct StretchCase {
    const char* what;
    std::string sheet;
    // First row, last row, the rows at which a new stretch begins, and the blank cell, if there is
    // one.
    ChartStretches stretches;
    std::vector<std::string> formulas;  // x and y, as written
    std::vector<std::size_t> marked;
};

// Row 1048576 is the last row of an xlsx sheet and column 5 is E, which gives $E$1048576 in the
// formulas.
const CellReference blank{1048576, 5};

TEST(ChartStretches, BreakTheSeriesAtEachDisconnectionAndMarkLonePoints)
{
    // A break row opens the new stretch: a break at 10 in rows 3 to 20 gives 3 to 9 and 10 to 20.
    // Marked points are counted from zero along the whole formula, blank cells included. With
    // breaks at 10, 11 and 20, rows 3 to 9 are points 0 to 6, the blank is 7, row 10 is 8, the
    // next blank 9, rows 11 to 19 are 10 to 18, the blank 19 and row 20 is 20, hence {8, 20}. A
    // break at the first row would leave an empty stretch before it, so it is dropped.
    const StretchCase cases[] = {
        {"one break",
         "TempData",
         {3, 20, {10}, blank},
         {"(TempData!$B$3:$B$9,TempData!$E$1048576,TempData!$B$10:$B$20)",
          "(TempData!$C$3:$C$9,TempData!$E$1048576,TempData!$C$10:$C$20)"},
         {}},
        {"a stretch of one row between two breaks, and one at the end",
         "TempData",
         {3, 20, {10, 11, 20}, blank},
         {"(TempData!$B$3:$B$9,TempData!$E$1048576,TempData!$B$10:$B$10,TempData!$E$1048576,TempData!$B$11:$B$19,"
          "TempData!$E$1048576,TempData!$B$20:$B$20)",
          "(TempData!$C$3:$C$9,TempData!$E$1048576,TempData!$C$10:$C$10,TempData!$E$1048576,TempData!$C$11:$C$19,"
          "TempData!$E$1048576,TempData!$C$20:$C$20)"},
         {8, 20}},
        {"a recording of one row", "TempData", {3, 3, {}, blank}, {"TempData!$B$3:$B$3", "TempData!$C$3:$C$3"}, {0}},
        {"breaks outside the rows and repeated are left out",
         "TempData",
         {3, 20, {3, 12, 12, 21}, blank},
         {"(TempData!$B$3:$B$11,TempData!$E$1048576,TempData!$B$12:$B$20)",
          "(TempData!$C$3:$C$11,TempData!$E$1048576,TempData!$C$12:$C$20)"},
         {}},
        {"no blank cell, no break",
         "TempData",
         {3, 20, {10}, std::nullopt},
         {"TempData!$B$3:$B$20", "TempData!$C$3:$C$20"},
         {}},
        {"a quoted sheet, relative cells",
         "Temp 'Data'",
         {3, 20, {10}, CellReference{1048576, 27}},
         {"('Temp ''Data'''!B3:B9,'Temp ''Data'''!$AA$1048576,'Temp ''Data'''!B10:B20)",
          "('Temp ''Data'''!C3:C9,'Temp ''Data'''!$AA$1048576,'Temp ''Data'''!C10:C20)"},
         {}},
    };
    for (const StretchCase& c : cases) {
        // The case with the quoted sheet also uses cells without dollar signs. The areas must keep
        // that style, while the blank cell is written absolute in either case.
        const bool quoted = c.sheet != "TempData";
        const std::string sheet = quoted ? "'Temp ''Data'''" : c.sheet;
        // The chart's ranges are made to span exactly the rows of the stretches; with other ends
        // with_stretches would leave the series alone.
        const std::string first = std::to_string(c.stretches.first_row);
        const std::string last = std::to_string(c.stretches.last_row);
        const std::string chart = quoted
            ? chart_part(sheet, "B" + first + ":B" + last, "C" + first + ":C" + last)
            : chart_part(sheet, "$B$" + first + ":$B$" + last, "$C$" + first + ":$C$" + last);
        // with_stretches gets the plain sheet name, although the formulas in the chart may hold it
        // quoted.
        const Seen seen = seen_in(with_stretches(chart, c.sheet, c.stretches, "chart1.xml", "test.xlsx"));
        EXPECT_EQ(seen.formulas, c.formulas) << c.what;
        EXPECT_EQ(seen.marked, c.marked) << c.what;
        // One c:dPt is expected for each marked point, after c:marker and before c:xVal.
        std::string children = "c:idx;c:order;c:spPr;c:marker;";
        for (std::size_t i = 0; i < c.marked.size(); ++i)
            children += "c:dPt;";
        EXPECT_EQ(joined(seen.children), children + "c:xVal;c:yVal;c:smooth;")
            << c.what << ": data points go where the schema puts them";
    }
}

TEST(ChartStretches, OtherRangesAndChartsStayAsTheyAre)
{
    const ChartStretches stretches{3, 20, {10}, blank};
    // One range ends a row early, one is on another sheet and one starts a row late. The
    // comparison is of the whole text, so not even the formatting may change.
    for (const std::string& chart :
         {chart_part("TempData", "$B$3:$B$19", "$C$3:$C$19"), chart_part("Other", "$B$3:$B$20", "$C$3:$C$20"),
          chart_part("TempData", "$B$4:$B$20", "$C$4:$C$20")})
        EXPECT_EQ(with_stretches(chart, "TempData", stretches, "chart1.xml", "test.xlsx"), chart);
}

// Excel takes no series range longer than 255 characters: the breaks that
// fit are kept from the first, the rest drawn joined.
TEST(ChartStretches, BreaksBeyondWhatARangeHoldsAreJoined)
{
    ChartStretches stretches{3, 400, {}, blank};
    // Gives 19 breaks, at rows 20, 40 and so on to 380, far more than fit.
    for (std::size_t row = 20; row < 400; row += 20)
        stretches.break_rows.push_back(row);
    const Seen seen = seen_in(with_stretches(chart_part("TempData", "$B$3:$B$400", "$C$3:$C$400"), "TempData",
                                             stretches, "chart1.xml", "test.xlsx"));
    ASSERT_EQ(seen.formulas.size(), 2u);
    std::vector<std::size_t> breaks;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& formula = seen.formulas[i];
        const std::string column = i == 0 ? "B" : "C";
        const std::string area = "TempData!$" + column + "$";
        EXPECT_EQ(formula.rfind(
                      "(" + area + "3:$" + column + "$19,TempData!$E$1048576," + area + "20:$" + column + "$39,", 0),
                  0u)
            << formula;
        // The eight characters are those of ":$B$400)". The last area must still reach the last
        // row, so that breaks are lost but no rows.
        EXPECT_EQ(formula.substr(formula.size() - 8), ":$" + column + "$400)") << formula;
        EXPECT_LE(formula.size(), 255u);
        // One more break would take an area and a blank: about 40 characters.
        EXPECT_GT(formula.size(), 255u - 40) << formula;
        std::size_t count = 0;
        for (auto at = formula.find("$E$1048576"); at != std::string::npos; at = formula.find("$E$1048576", at + 1))
            ++count;
        breaks.push_back(count);
    }
    // Points are paired by position, so a blank more in one range than in the other would shift
    // each later x against its y.
    EXPECT_EQ(breaks[0], breaks[1]) << "x and y keep their points paired";
}

}  // namespace
