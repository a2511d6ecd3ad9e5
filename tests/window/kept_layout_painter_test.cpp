/*
 * Checks that a label painted from kept text layouts looks exactly like an ordinary QLabel. Each
 * Pair holds two labels set up alike, one of them with a KeptLayoutPainter, and compares their
 * grabbed images. The painted label also counts the paints it does itself, which tells whether the
 * painter drew the text or left it to the label. Every change must therefore be made to both
 * labels before they are compared.
 */
#include "KeptLayoutPainter.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Look {
    const char* text;
    Qt::Alignment alignment;
    int point_size;
    QColor colour;  // invalid: the palette's own
};

// Counts the paints the label does itself.
class CountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    int own_paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Only paints that reach the label are counted, so the count stays put while the painter
        // handles them. The event is still passed on, so that the label draws what is left to it.
        ++own_paints;
        QLabel::paintEvent(event);
    }
};

template <typename Label = QLabel> Label* make_label(QWidget* parent, const Look& look)
{
    auto* label = new Label(parent);
    // QLabel otherwise guesses the format from the text, and rich text is one of the cases left to
    // the label.
    label->setTextFormat(Qt::PlainText);
    // Both labels of a pair lie on the same spot, which does not matter: a grab renders one widget
    // and its children, not its siblings.
    label->setGeometry(0, 0, 201, 61);
    label->setAlignment(look.alignment);
    QFont font = label->font();
    font.setPointSize(look.point_size);
    label->setFont(font);
    if (look.colour.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, look.colour);
        label->setPalette(palette);
    }
    label->setText(QString::fromUtf8(look.text));
    return label;
}

// A label painted from kept layouts and a plain one, side by side.
struct Pair {
    explicit Pair(const Look& look)
        : painted(make_label<CountingLabel>(&form, look))
        , plain(make_label(&form, look))
    {
        new KeptLayoutPainter(painted);
    }

    void expect_same_pixels() const
    {
        const QImage painted_image = painted->grab().toImage();
        // Two null images would compare equal, so an empty grab has to be ruled out first.
        EXPECT_FALSE(painted_image.isNull());
        EXPECT_EQ(painted_image, plain->grab().toImage()) << painted->text().toStdString();
    }

    // Declared first, because both labels are created as its children; it also deletes them when
    // the pair goes.
    QWidget form;
    CountingLabel* painted;
    QLabel* plain;
};

// Pixel for pixel what QLabel draws, for readings as the display shows them.
TEST(KeptLayoutPainterTest, DrawsWhatTheLabelWould)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;
    const Look looks[] = {
        {"23.45 \u00b0C", right, 30, {}},
        {"-1000.00 \u00b0F", right, 22, {}},
        {"74.21 \u00b0F", right, 30, QColor(0xb0, 0, 0)},  // in alarm
        {"12345\u20266789 \u00b0C", right, 10, {}},        // elided
        {"23.45 \u00b0C", Qt::AlignCenter, 30, {}},
        {"23.45 \u00b0C", Qt::AlignLeft | Qt::AlignTop, 17, {}},
        {"23.45 \u00b0C", Qt::AlignRight | Qt::AlignBottom, 13, {}},
    };
    for (const Look& look : looks) {
        Pair pair(look);
        pair.expect_same_pixels();
        pair.expect_same_pixels();  // from the kept layout
        // Equal pixels alone would also result if the label had drawn itself; a count of zero
        // shows that both images came from the painter.
        EXPECT_EQ(pair.painted->own_paints, 0);
    }
}

// A new font, colour or text after a layout was kept; and texts it leaves to
// the label (greyed, right-to-left, rich, wrapped, framed).
TEST(KeptLayoutPainterTest, FollowsTheLabelThroughChanges)
{
    Pair pair({"23.45 \u00b0C", Qt::AlignRight | Qt::AlignVCenter, 30, {}});
    pair.expect_same_pixels();
    for (QLabel* label : {static_cast<QLabel*>(pair.painted), pair.plain}) {
        QFont font = label->font();
        font.setPointSize(18);
        label->setFont(font);
    }
    pair.expect_same_pixels();
    EXPECT_EQ(pair.painted->own_paints, 0);

    // The changes add up, as none is undone: the label stays greyed from the third one on, and the
    // wrapped text is still set as rich text.
    const std::function<void(QLabel*)> changes[] = {
        [](QLabel* label) { label->setText(QStringLiteral("-3.10 \u00b0C")); },
        [](QLabel* label) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::red);
            label->setPalette(palette);
        },
        [](QLabel* label) { label->setEnabled(false); },
        [](QLabel* label) { label->setText(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd 23.45")); },
        [](QLabel* label) {
            label->setTextFormat(Qt::RichText);
            label->setText(QStringLiteral("<b>23.45</b>"));
        },
        [](QLabel* label) {
            label->setWordWrap(true);
            label->setText(QStringLiteral("Permission denied on the port"));
        },
        [](QLabel* label) { label->setFrameStyle(QFrame::Box | QFrame::Plain); },
        [](QLabel* label) { label->setText(QString()); },
    };
    for (const auto& change : changes) {
        change(pair.painted);
        change(pair.plain);
        pair.expect_same_pixels();
    }
    // Eight changes with one grab each: the new text and the red colour are still drawn by the
    // painter, and the other six add one paint each.
    EXPECT_EQ(pair.painted->own_paints, 6);  // greyed to framed, and then empty
}

}  // namespace
