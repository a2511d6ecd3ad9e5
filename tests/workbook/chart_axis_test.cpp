/*
 * Checks two functions: tidy_value_range, which rounds the range of the data outward to whole
 * steps, and with_value_axis, which writes such a range and a title into a chart part. The
 * rounding is tested on plain numbers. The axis tests build a small chart as text, pass it through
 * with_value_axis and parse the result again with pugixml, so they look at element order and
 * attribute values instead of comparing whole strings.
 */
#include "ChartAxis.h"
#include "WorkbookError.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// rows is the range handed in, axis the range expected back.
struct TidyCase {
    ValueRange rows;
    ValueRange axis;
};

TEST(ChartAxis, RangeWidensOutwardToWholeTidySteps)
{
    // The lower end is rounded down and the upper end up to a multiple of the step. With step 0.5,
    // 20.1 is 40.2 steps and becomes 40 steps, 20; 24.8 is 49.6 steps and becomes 50 steps, 25. A
    // flat range has no span to take a step from, yet must still come back with some height. In
    // the last case highest minus lowest overflows a double to infinity, and the bounds must stay
    // finite.
    const TidyCase cases[] = {
        {{20.1, 24.8}, {20, 25}},          // step 0.5
        {{68.18, 76.64}, {68, 77}},        // the same curve in °F, step 1
        {{-80.3, -79.6}, {-80.3, -79.6}},  // step 0.1, on steps already
        {{-80.35, -79.62}, {-80.4, -79.6}},
        {{-1.5, 101.2}, {-20, 120}},  // step 20
        {{0, 100}, {0, 100}},
        {{0.5, 0.5}, {0.4, 0.6}},  // flat: whole steps on either side
        {{23, 23}, {22.9, 23.1}},  // flat on a step
        {{-179968.2, -179967.6}, {-179968.2, -179967.6}},
        {{-1e308, 1e308}, {-1e308, 1e308}},  // a span past the largest double
    };
    for (const TidyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows.lowest) + " .. " + std::to_string(c.rows.highest));
        const ValueRange tidy = tidy_value_range(c.rows);
        // The tolerance is for steps such as 0.1 that have no exact binary value. At 1e308 it is
        // far smaller than the gap between neighbouring doubles, so that case asks for the exact
        // bound.
        EXPECT_NEAR(tidy.lowest, c.axis.lowest, 1e-9);
        EXPECT_NEAR(tidy.highest, c.axis.highest, 1e-9);
        // No tolerance here: a bound that rounding moved inward by the last bit would leave the
        // outermost value outside the axis.
        EXPECT_LE(tidy.lowest, c.rows.lowest);
        EXPECT_GE(tidy.highest, c.rows.highest);
    }
}

const std::string chart_namespaces = R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
                                     R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")";

// The argument becomes the children of axis 2 between c:axId and c:crossAx, so each test decides
// which of scaling, position and title are there beforehand. Axis 1 is the horizontal one and
// always has the same content.
std::string chart_with_axes(const std::string& vertical_axis_inside)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n<c:chartSpace "
        + chart_namespaces
        + R"(><c:chart><c:plotArea><c:valAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/></c:scaling>)"
          R"(<c:delete val="0"/><c:axPos val="b"/><c:crossAx val="2"/></c:valAx>)"
          R"(<c:valAx><c:axId val="2"/>)"
        + vertical_axis_inside + R"(<c:crossAx val="1"/></c:valAx></c:plotArea>)"
        + R"(<c:dispBlanksAs val="gap"/></c:chart></c:chartSpace>)";
}

// The children's local names of the element at path, in order.
std::vector<std::string> children_of(const pugi::xml_document& document, const char* path)
{
    std::vector<std::string> names;
    // pugixml does not resolve namespaces, so the names keep their prefix, as in "c:max". A path
    // that matches nothing gives a null node without children, hence an empty list and a failed
    // comparison, not a crash.
    for (pugi::xml_node child : document.select_node(path).node().children())
        names.emplace_back(child.name());
    return names;
}

TEST(ChartAxis, VerticalAxisGetsBoundsInSchemaOrderAndItsTitleTheUnit)
{
    // The old title is split over two runs, so a second run left behind would show up in the
    // joined text below. The scaling has a minimum to be replaced but no maximum, which must be
    // put in before it.
    const std::string xml = chart_with_axes(
        R"(<c:scaling><c:orientation val="minMax"/><c:min val="0"/></c:scaling><c:delete val="0"/><c:axPos val="l"/>)"
        R"(<c:majorGridlines/><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Temperature</a:t></a:r>)"
        R"(<a:r><a:t> old</a:t></a:r></a:p></c:rich></c:tx></c:title><c:numFmt formatCode="General"/>)");
    const std::string edited = with_value_axis(xml, {ValueRange{20.1, 24.8}, "Temperature (\u00b0C)"}, "chart", "x");

    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(edited.c_str()));
    const pugi::xml_node vertical = document.select_node("//c:valAx[c:axId/@val='2']").node();
    EXPECT_EQ(children_of(document, "//c:valAx[c:axId/@val='2']/c:scaling"),
              (std::vector<std::string>{"c:orientation", "c:max", "c:min"}));
    EXPECT_STREQ(vertical.child("c:scaling").child("c:max").attribute("val").value(), "25");
    EXPECT_STREQ(vertical.child("c:scaling").child("c:min").attribute("val").value(), "20");
    std::string title;
    for (const pugi::xpath_node& run : vertical.select_nodes("c:title//a:t"))
        title += run.node().text().get();
    EXPECT_EQ(title, "Temperature (\u00b0C)");

    // The horizontal axis and the rest of the chart stay as they were.
    EXPECT_EQ(children_of(document, "//c:valAx[c:axId/@val='1']/c:scaling"), std::vector<std::string>{"c:orientation"});
    EXPECT_STREQ(document.select_node("//c:dispBlanksAs").node().attribute("val").value(), "gap");
    EXPECT_EQ(edited.substr(0, edited.find('>') + 1), R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
}

TEST(ChartAxis, AxisWithoutTitleOrScalingGetsThemAndNoRangeLeavesTheBoundsAsTheyWere)
{
    const std::string xml = chart_with_axes(R"(<c:axPos val="r"/><c:majorGridlines/><c:numFmt formatCode="General"/>)");
    const std::string edited = with_value_axis(xml, {ValueRange{1, 2}, "Temperature (\u00b0F)"}, "chart", "x");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(edited.c_str()));
    // The schema fixes the order of an axis's children: c:scaling belongs directly after c:axId,
    // and c:title after the gridlines but before c:numFmt.
    EXPECT_EQ(children_of(document, "//c:valAx[c:axId/@val='2']"),
              (std::vector<std::string>{"c:axId", "c:scaling", "c:axPos", "c:majorGridlines", "c:title", "c:numFmt",
                                        "c:crossAx"}));
    EXPECT_EQ(children_of(document, "//c:valAx[c:axId/@val='2']/c:scaling"),
              (std::vector<std::string>{"c:max", "c:min"}));
    EXPECT_STREQ(document.select_node("//c:valAx[c:axId/@val='2']/c:title//a:t").node().text().get(),
                 "Temperature (\u00b0F)");

    // Without a range the template's bounds stay.
    const std::string template_bound =
        chart_with_axes(R"(<c:scaling><c:orientation val="minMax"/><c:min val="0"/></c:scaling><c:axPos val="l"/>)");
    // Loading again discards the earlier tree, so nodes taken from it must not be used past this
    // point.
    ASSERT_TRUE(document.load_string(with_value_axis(template_bound, {std::nullopt, "t"}, "chart", "x").c_str()));
    EXPECT_EQ(children_of(document, "//c:valAx[c:axId/@val='2']/c:scaling"),
              (std::vector<std::string>{"c:orientation", "c:min"}));

    EXPECT_THROW(with_value_axis("<c:chartSpace", {std::nullopt, "t"}, "chart", "x"), workbook_error);
}

}  // namespace
