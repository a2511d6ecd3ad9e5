/*
 * Checks the two steps that make a legend entry: the sensor's label, then the note added when its
 * recording holds no rows.
 */
#include "CompareLegend.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(CompareLegend, ASensorGoesByItsSerialNumberElseItsPortAfterItsNameWhenItHasOne)
{
    struct Case {
        std::optional<QString> name;
        std::optional<QString> serial_number;
        QString port_name;
        QString label;
    };
    // A QString() counts as absent for the name and for the serial number alike, so COM3 steps in
    // where the serial number is empty. Markup in a name comes back unescaped, so a widget showing
    // the label must treat it as plain text.
    const std::vector<Case> cases = {
        {std::nullopt, QStringLiteral("SN-0042"), QStringLiteral("/dev/ttyACM0"), QStringLiteral("SN-0042")},
        {std::nullopt, std::nullopt, QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyACM0")},
        {std::nullopt, QString(), QStringLiteral("COM3"), QStringLiteral("COM3")},
        {QString(), QStringLiteral("SN-0042"), QStringLiteral("/dev/ttyACM0"), QStringLiteral("SN-0042")},
        {QStringLiteral("Fridge 2"), QStringLiteral("SN-0042"), QStringLiteral("/dev/ttyACM0"),
         QStringLiteral("Fridge 2 \u2014 SN-0042")},
        {QStringLiteral("Bad <b>"), std::nullopt, QStringLiteral("COM3"), QStringLiteral("Bad <b> \u2014 COM3")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sensor_label(c.name, c.serial_number, c.port_name), c.label) << c.label.toStdString();
}

TEST(CompareLegend, AnEntryWithoutRowsSaysSo)
{
    EXPECT_EQ(legend_text(QStringLiteral("SN-0042"), 0), QStringLiteral("SN-0042 (no recording)"));
    EXPECT_EQ(legend_text(QStringLiteral("SN-0042"), 1), QStringLiteral("SN-0042"));
}

}  // namespace
