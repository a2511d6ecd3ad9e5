/*
 * Drives the settings dialog through its widgets: texts are set in the line edits, then the OK
 * button, the problem label and the resulting settings are read back. Settings go in and come out
 * in Celsius, while the fields use the unit given to the constructor.
 */
#include "SensorSettingsDialog.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QPushButton* ok_button(SensorSettingsDialog& dialog)
{
    return dialog.ui.button_box->button(QDialogButtonBox::Ok);
}

TEST(SensorSettingsDialog, ShowsInTheWindowsUnitAndGivesBackCelsius)
{
    // Limits convert as temperatures, 30 * 1.8 + 32 = 86, but the offset is a difference, so 0.5
    // becomes 0.5 * 1.8 = 0.9 without the 32. The delay stays 12.
    SensorSettingsDialog dialog({QStringLiteral("A1/B2"), false}, {QStringLiteral("Oven"), 0.5, -20.0, 30.0, 12.0},
                                TemperatureUnit::Fahrenheit);
    dialog.show();
    EXPECT_EQ(dialog.ui.name_line_edit->text(), QStringLiteral("Oven"));
    EXPECT_EQ(dialog.ui.offset_line_edit->text(), QStringLiteral("0.9"));
    EXPECT_EQ(dialog.ui.low_limit_line_edit->text(), QStringLiteral("-4"));
    EXPECT_EQ(dialog.ui.high_limit_line_edit->text(), QStringLiteral("86"));
    EXPECT_EQ(dialog.ui.delay_line_edit->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog.ui.high_limit_unit_label->text(), QStringLiteral("\u00b0F"));
    EXPECT_TRUE(dialog.ui.key_label->text().contains(QStringLiteral("serial number A1/B2")));
    EXPECT_TRUE(ok_button(dialog)->isEnabled());

    // The low limit still reads -4, so -10 puts the pair out of order. The check runs on the
    // change of text, before OK is pressed.
    dialog.ui.high_limit_line_edit->setText(QStringLiteral("-10"));
    EXPECT_FALSE(ok_button(dialog)->isEnabled());
    EXPECT_EQ(dialog.ui.problem_label->text(), QStringLiteral("The low limit must be below the high limit."));

    dialog.ui.high_limit_line_edit->setText(QStringLiteral("95"));
    // An emptied field means no limit and comes back as nullopt, not as 0. The other limit is then
    // free of the order rule, and 95 returns as (95 - 32) / 1.8 = 35.
    dialog.ui.low_limit_line_edit->clear();
    EXPECT_TRUE(ok_button(dialog)->isEnabled());
    EXPECT_TRUE(dialog.ui.problem_label->text().isEmpty());
    ok_button(dialog)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.settings() == (SensorSettings{QStringLiteral("Oven"), 0.5, std::nullopt, 35.0, 12.0}));
}

TEST(SensorSettingsDialog, SaysWhenSettingsFollowThePortName)
{
    SensorSettingsDialog dialog({QStringLiteral("/dev/ttyACM0"), true}, {}, TemperatureUnit::Celsius);
    EXPECT_TRUE(dialog.ui.key_label->text().contains(QStringLiteral("no serial number")));
    EXPECT_TRUE(dialog.ui.key_label->text().contains(QStringLiteral("/dev/ttyACM0")));
    EXPECT_EQ(dialog.ui.offset_unit_label->text(), QStringLiteral("\u00b0C"));
    EXPECT_TRUE(dialog.ui.high_limit_line_edit->text().isEmpty());
    EXPECT_TRUE(ok_button(dialog)->isEnabled());
}

}  // namespace
