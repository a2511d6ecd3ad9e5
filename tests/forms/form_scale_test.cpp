// Both forms at the font DPI this run was started with (QT_FONT_DPI, one ctest
// run per DPI): every label's and button's text fits its widget, and the
// windows grow with the text.
#include "FormScale.h"
#include "LoadDeviceWindow.h"
#include "LoadMainWindow.h"
#include "register_images.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyleOptionButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Room a text takes when drawn, line by line (as the display is fitted).
QSize drawn_size(const QFontMetrics& metrics, const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A glyph may reach past its advance, so the wider of the two measures counts. In height,
    // "Stop\nRecording" takes one line spacing plus the height of its ink.
    int width = 0;
    for (const QString& line : lines)
        width = std::max({width, metrics.horizontalAdvance(line), metrics.boundingRect(line).width()});
    return {width, metrics.lineSpacing() * (lines.size() - 1) + metrics.tightBoundingRect(text).height()};
}

QRect button_text_room(const QAbstractButton& button)
{
    // Asks the style itself for the contents area, so frame and padding are already taken off as
    // they will be when drawn.
    QStyleOptionButton option;
    option.initFrom(&button);
    QRect room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    if (!button.icon().isNull())
        room.setLeft(room.left() + button.iconSize().width() + 4);  // Qt's gap between icon and text
    return room;
}

QRect combo_text_room(const QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
}

void expect_fits(const QWidget& widget, const QString& text, const QRect& room)
{
    if (text.isEmpty())
        return;
    // The widget's own font is used, since a form can give a widget a font that differs from the
    // application's.
    const QSize needed = drawn_size(QFontMetrics(widget.font()), text);
    EXPECT_LE(needed.width(), room.width()) << qPrintable(widget.objectName()) << ": \"" << qPrintable(text) << "\"";
    EXPECT_LE(needed.height(), room.height()) << qPrintable(widget.objectName()) << ": \"" << qPrintable(text) << "\"";
}

void expect_every_text_fits(const QWidget& window)
{
    // Counts the texts found, so a window in which there are none fails instead of passing
    // unchecked.
    int measured = 0;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        expect_fits(*label, label->text(), label->contentsRect());
        measured += !label->text().isEmpty();
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        expect_fits(*button, button->text(), button_text_room(*button));
        measured += !button->text().isEmpty();
    }
    for (const QComboBox* combo : window.findChildren<QComboBox*>()) {
        // Each item is measured, since one that is not current now can be chosen later.
        for (int i = 0; i < combo->count(); ++i)
            expect_fits(*combo, combo->itemText(i), combo_text_room(*combo));
        measured += combo->count();
    }
    EXPECT_GT(measured, 0);
}

class FormScaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { register_images(); }
    // Gives 0 when the variable is unset; the DPI check in the device window test then stops that
    // test.
    const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
    // dpi must be declared above, as members are initialised in that order. Unlike form_scale_for,
    // this has no floor at 1 and ignores the application font, so it fits runs at the design DPI
    // or above.
    const double scale = dpi / form_design_dpi;
};

TEST_F(FormScaleTest, DeviceWindowTextsFitAndTheWindowGrowsWithTheFontDpi)
{
    LoadDeviceWindow window;
    // If the window did not take up the DPI, the sizes below would prove nothing.
    ASSERT_EQ(window.logicalDpiY(), dpi);
    // At a factor of 1.5 this is 948 by 662, as 661.5 rounds up.
    EXPECT_EQ(window.minimumSize(), QSize(qRound(632 * scale), qRound(441 * scale)));
    // Equal limits pin the size, so the user cannot shrink the window until texts are cut off.
    EXPECT_EQ(window.maximumSize(), window.minimumSize());
    // Each number is rounded by itself after scaling, so 201 becomes 302 at 1.5.
    EXPECT_EQ(window.ui.temperature_frame->geometry(),
              QRect(qRound(220 * scale), qRound(10 * scale), qRound(201 * scale), qRound(101 * scale)));
    EXPECT_EQ(window.ui.temperature_display->geometry(),
              QRect(0, qRound(20 * scale), qRound(201 * scale), qRound(61 * scale)));
    EXPECT_EQ(window.ui.temperature_unit_selection->maximumSize(), QSize(qRound(130 * scale), qRound(22 * scale)));
    EXPECT_EQ(window.ui.save_button->iconSize(), QSize(qRound(32 * scale), qRound(32 * scale)));
    // Showing applies style and fonts to the widgets, which the measuring relies on.
    window.show();
    expect_every_text_fits(window);
    // The texts the window's buttons change to.
    expect_fits(*window.ui.begin_recording_button, QStringLiteral("Stop\nRecording"),
                button_text_room(*window.ui.begin_recording_button));
    expect_fits(*window.ui.pause_button, QStringLiteral("Continue"), button_text_room(*window.ui.pause_button));
}

TEST_F(FormScaleTest, ChooserTextsFitAndTheWindowGrowsWithTheFontDpi)
{
    LoadMainWindow window;
    EXPECT_EQ(window.minimumSize(), QSize(qRound(632 * scale), qRound(232 * scale)));
    EXPECT_EQ(window.ui.devices_combo_box->geometry(),
              QRect(qRound(70 * scale), qRound(140 * scale), qRound(500 * scale), qRound(25 * scale)));
    window.ui.devices_combo_box->addItems(
        {QStringLiteral("No Device Found. Plug in Device."), QStringLiteral("ttyACM0, Serial Number: 206A36A25748")});
    window.show();
    expect_every_text_fits(window);
}

TEST(FormScaleFactorTest, GrowsWithTheFontDpiAndWithAnApplicationFontAboveTwelvePoints)
{
    struct Case {
        double dpi, points, scale;
    };
    // 144 DPI with 18 points gives 144 / 96 * 18 / 12 = 2.25. Below the design values nothing
    // shrinks: 72 DPI stays at 1.0, and so does a 9 point font at 96 DPI.
    for (const Case& c : std::vector<Case>{{72, 9, 1.0},
                                           {96, 9, 1.0},
                                           {96, 12, 1.0},
                                           {100, 12, 100 / 96.0},
                                           {144, 9, 1.5},
                                           {192, 10, 2.0},
                                           {96, 15, 1.25},
                                           {144, 18, 2.25}})
        EXPECT_DOUBLE_EQ(form_scale_for(c.dpi, c.points), c.scale) << c.dpi << " DPI, " << c.points << " points";
}

}  // namespace
