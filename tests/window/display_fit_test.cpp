/*
 * Checks how a reading is fitted to the width of the display panel. Text keeps the form's size
 * when it fits, shrinks to the largest size that does when it is longer, and loses its middle only
 * when even the smallest size is too wide. The expected widths are measured here with the same
 * font, so the tests hold no pixel counts for a particular font. Remembered fits are compared with
 * fresh ones.
 */
#include "DisplayFit.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

QFont form_font()
{
    QFont font;
    font.setPointSize(30);
    return font;
}

// Takes the larger of the advance and the bounding box, because glyphs can reach beyond their
// advance and would then be clipped. The metrics are made after the size is set, as they keep the
// font they were given.
int width_at(const QString& text, int point_size)
{
    QFont font = form_font();
    font.setPointSize(point_size);
    const QFontMetrics metrics(font);
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
}

TEST(DisplayFitTest, ReadingsUpToFourDigitsKeepTheFormSizeAndLongerOnesShrinkToTheLargestThatFits)
{
    struct Case {
        QString text;
        bool form_size;
    };
    const QString long_reading = QStringLiteral("-1000000.00 \u00b0F");
    const std::vector<Case> cases = {
        {QString(), true},
        {QStringLiteral("25.00 \u00b0C"), true},
        {QStringLiteral("-112.00 \u00b0F"), true},
        {QStringLiteral("1000.25 \u00b0C"), true},
        {QStringLiteral("-1000.00 \u00b0F"), true},
        {QStringLiteral("-1000.00 \u00b0C"), true},
        {QStringLiteral("-10000.00 \u00b0C"), false},
        {long_reading, false},
        {QStringLiteral("inf \u00b0F"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const FittedDisplayText fitted = fit_display_text(c.text, form_font(), display_panel_width);
        EXPECT_EQ(fitted.text, c.text);
        EXPECT_LE(width_at(c.text, fitted.point_size), display_panel_width);
        if (c.form_size) {
            EXPECT_EQ(fitted.point_size, 30);
        } else {
            EXPECT_LT(fitted.point_size, 30);
            // One point more must overflow, which proves the size is the largest that fits and not
            // merely a small one.
            EXPECT_GT(width_at(c.text, fitted.point_size + 1), display_panel_width);
        }
    }
}

TEST(DisplayFitTest, TextTooWideEvenAtTheSmallestSizeKeepsBothEnds)
{
    const QString huge = QStringLiteral("-") + QString(300, QLatin1Char('9')) + QStringLiteral(".00 \u00b0F");
    const FittedDisplayText fitted = fit_display_text(huge, form_font(), display_panel_width);
    EXPECT_EQ(fitted.point_size, smallest_display_point_size);
    // The sign, the leading digits and the unit survive; the ellipsis replaces digits in between,
    // and the shortened text must itself fit.
    EXPECT_TRUE(fitted.text.startsWith(QStringLiteral("-99")));
    EXPECT_TRUE(fitted.text.endsWith(QStringLiteral(".00 \u00b0F")));
    EXPECT_TRUE(fitted.text.contains(QChar(0x2026)));
    EXPECT_LE(width_at(fitted.text, fitted.point_size), display_panel_width);
}

// A remembered fit is the fit of that text at that font and width, never one
// made for another font or width.
TEST(DisplayFitTest, RememberedFitsFollowTheFontAndTheWidth)
{
    const QString reading = QStringLiteral("-1000.00 \u00b0C");
    QFont smaller = form_font();
    smaller.setPointSize(20);
    DisplayFits fits;
    // One object serves all four steps. The second changes only the width, the third only the
    // font, and the last returns to the first pair after others were asked for.
    for (const auto& [font, width] : {std::pair(form_font(), display_panel_width), std::pair(form_font(), 120),
                                      std::pair(smaller, 120), std::pair(form_font(), display_panel_width)}) {
        SCOPED_TRACE(width);
        // The second round asks for the same fit again, so a remembered answer is compared too.
        for (int again = 0; again < 2; ++again) {
            const FittedDisplayText remembered = fits.fit(reading, font, width);
            const FittedDisplayText measured = fit_display_text(reading, font, width);
            EXPECT_EQ(remembered.text, measured.text);
            EXPECT_EQ(remembered.point_size, measured.point_size);
        }
    }
}

TEST(DisplayFitTest, PanelWidensAboutItsCentre)
{
    const QRect form(220, 10, 201, 101);
    const QRect wide = widened_about_centre(form, display_panel_width);
    EXPECT_EQ(wide.width(), display_panel_width);
    EXPECT_EQ(wide.top(), form.top());
    EXPECT_EQ(wide.height(), form.height());
    // Comparing sums avoids halving: for the form it is 220 + 420 = 640. The sum equals 2 * left +
    // width - 1, so it can be kept exactly only if the new width is odd, like 201.
    EXPECT_EQ(wide.left() + wide.right(), form.left() + form.right());
}

}  // namespace
