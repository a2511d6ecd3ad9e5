#include "CompareLegend.h"

#include <gtest/gtest.h>

namespace {

TEST(CompareLegend, ASensorIsNamedByItsSerialNumberElseItsPort)
{
    EXPECT_EQ(sensor_label(QStringLiteral("SN-0042"), QStringLiteral("/dev/ttyACM0")), QStringLiteral("SN-0042"));
    EXPECT_EQ(sensor_label(std::nullopt, QStringLiteral("/dev/ttyACM0")), QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(sensor_label(QString(), QStringLiteral("COM3")), QStringLiteral("COM3"));
}

TEST(CompareLegend, AnEntryWithoutRowsSaysSo)
{
    EXPECT_EQ(legend_text(QStringLiteral("SN-0042"), 0), QStringLiteral("SN-0042 (no recording)"));
    EXPECT_EQ(legend_text(QStringLiteral("SN-0042"), 1), QStringLiteral("SN-0042"));
}

}  // namespace
