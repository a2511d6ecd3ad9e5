/*
 * Checks a text engine that remembers heights against a plain QwtRichTextEngine, whose answers
 * serve as the reference. Both are asked the same questions, first for a few mixes of text, font,
 * flags and width, then for more widths than the remembering engine keeps. The last test looks the
 * engine up through QwtText, where Qwt finds the engine for a text format.
 */
#include "RichTextHeights.h"

#include <QFont>
#include <gtest/gtest.h>
#include <qwt_text.h>

namespace {

TEST(RichTextHeights, EachTextFontAndWidthKeepsItsOwnHeight)
{
    const QString seconds = QStringLiteral("<h2 style=\"color:gray;\">Seconds since start of recording</h2>");
    const QString celsius = QStringLiteral("<h1 style=\"color:gray;\">\u00b0C</h1>");
    QFont large;
    large.setPointSize(24);
    struct Case {
        QString text;
        QFont font;
        int flags;
        double width;
    };
    // Some pairs differ in one part of the question only: the first two in width, the first and
    // third in font, the second and fourth in flags, the first and last in text. A lookup that
    // ignored one part could answer with another case's height.
    const std::vector<Case> cases = {
        {seconds, QFont(), Qt::AlignCenter, 600}, {seconds, QFont(), Qt::AlignCenter, 120},
        {seconds, large, Qt::AlignCenter, 600},   {seconds, QFont(), Qt::AlignCenter | Qt::TextWordWrap, 120},
        {celsius, QFont(), Qt::AlignCenter, 600},
    };
    const QwtRichTextEngine measured;
    RichTextHeights remembered;
    // Twice round, so the second round is answered from what the first kept.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
            EXPECT_EQ(remembered.heightForWidth(c.font, c.flags, c.text, c.width),
                      measured.heightForWidth(c.font, c.flags, c.text, c.width))
                << round << ' ' << c.width;
    // Wrapped narrow, the title is taller, so widths must not share a height.
    const int wrap = Qt::AlignCenter | Qt::TextWordWrap;
    EXPECT_GT(remembered.heightForWidth(QFont(), wrap, seconds, 120),
              remembered.heightForWidth(QFont(), wrap, seconds, 600));
}

TEST(RichTextHeights, ForgetsAllWhenFullAndStillMeasuresRight)
{
    RichTextHeights remembered;
    const QwtRichTextEngine measured;
    const QString text = QStringLiteral("<h2>Seconds since start of recording</h2>");
    // Asks for three times as many distinct widths as are kept, so the limit is passed on the way
    // and the answers around it are compared too.
    for (std::size_t width = 40; width < 40 + 3 * RichTextHeights::kept_heights; ++width)
        ASSERT_EQ(remembered.heightForWidth(QFont(), 0, text, width), measured.heightForWidth(QFont(), 0, text, width))
            << width;
}

TEST(RichTextHeights, InstalledForQwtsRichText)
{
    install_rich_text_heights();
    EXPECT_NE(dynamic_cast<const RichTextHeights*>(QwtText::textEngine(QwtText::RichText)), nullptr);
}

}  // namespace
