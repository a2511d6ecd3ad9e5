/*
 * Checks the template file that the other workbook tests save through. One test compares it with
 * the output of template_parts(), entry by entry; the other checks the labels, event titles and
 * chart settings inside it. Both read the file only and change nothing.
 */
#include "AlarmRecord.h"
#include "TemplateParts.h"
#include "WorkbookFixtures.h"
#include "XlsxReader.h"

#include <gtest/gtest.h>

namespace {

// The committed template is what its generator writes, so a change to one
// without the other shows here.
TEST(ShippedTemplate, IsWhatTheGeneratorWrites)
{
    const XlsxReader shipped(shipped_template());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : template_parts()) {
        names.push_back(name);
        EXPECT_EQ(shipped.entry(name), bytes) << name;
    }
    // The loop above looks up only the generated names; comparing the full lists also catches an
    // extra entry or a different order.
    EXPECT_EQ(shipped.entry_names(), names);
}

TEST(ShippedTemplate, HoldsLabelsHeadersAndAChartOfTheRecording)
{
    const XlsxReader shipped(shipped_template());
    EXPECT_EQ(shipped.sheet_names(), (std::vector<std::string>{"TempData", "Events"}));
    std::map<std::string, std::string> texts;
    // std::get throws for a number, so a cell that is not text fails the test. Comparing the whole
    // map then catches an additional label as well as a missing one.
    for (const auto& [reference, cell] : shipped.cells("TempData"))
        texts[reference] = std::get<std::string>(cell.value);
    EXPECT_EQ(texts,
              (std::map<std::string, std::string>{{"A1", "Serial Number:"},
                                                  {"C1", "Note:"},
                                                  {"E1", "Calibration (\u00b0C):"},
                                                  {"G1", "Name:"},
                                                  {"A2", "Time"},
                                                  {"B2", "Seconds since start"},
                                                  {"C2", "Temperature"},
                                                  {"D2", "Unit"}}));

    std::vector<std::string> event_titles;
    for (const auto& [reference, cell] : shipped.cells("Events"))
        event_titles.push_back(std::get<std::string>(cell.value));
    EXPECT_EQ(event_titles, event_column_titles());

    // With no rows yet, both ranges cover just row 3, the first row below the headers. Saving
    // stretches these ranges to the last appended row.
    EXPECT_EQ(shipped.chart_formulas(), (std::vector<std::string>{"TempData!$B$3:$B$3", "TempData!$C$3:$C$3"}));
    const std::string chart = shipped.entry(shipped.chart_parts().at(0));
    // The chart draws straight lines without markers and breaks at blank points, which is why a
    // reading between two gaps needs a marker of its own to be visible.
    for (const char* needed :
         {"<c:scatterChart>", "<c:symbol val=\"none\"/>", "<c:smooth val=\"0\"/>", "<c:dispBlanksAs val=\"gap\"/>",
          "<a:t>Seconds since start</a:t>", "<a:t>Temperature</a:t>"})
        EXPECT_NE(chart.find(needed), std::string::npos) << needed;
    // "Cache>" matches the tags of number and text caches alike, so the chart carries no stored
    // values.
    for (const char* absent : {"<c:legend>", "Cache>"})
        EXPECT_EQ(chart.find(absent), std::string::npos) << absent;
}

}  // namespace
