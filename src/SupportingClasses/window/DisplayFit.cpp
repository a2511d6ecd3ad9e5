/*
 * Finds the largest point size at which a text fits a width, stepping down from the form's size
 * and eliding only at the smallest. DisplayFits keeps these results for one font and width at a
 * time.
 */
#include "DisplayFit.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

QFont in_point_size(QFont font, int point_size)
{
    font.setPointSize(point_size);
    return font;
}

// Room the text takes when drawn: its advance, or its ink where a glyph
// reaches past the advance.
int drawn_width(const QFontMetrics& metrics, const QString& text)
{
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
}

}  // namespace

QRect widened_about_centre(const QRect& form_geometry, int width)
{
    // Widening 200 to 257 grows by 57: the left edge moves 28 to the left, the right edge 29 to
    // the right.
    const int grow = width - form_geometry.width();
    return QRect(form_geometry.x() - grow / 2, form_geometry.y(), width, form_geometry.height());
}

FittedDisplayText fit_display_text(const QString& text, const QFont& form_font, int available_width)
{
    // pointSize() is -1 for a font set in pixels; the maximum makes the loop try at least the
    // smallest size.
    const int form_size = std::max(form_font.pointSize(), smallest_display_point_size);
    for (int size = form_size; size >= smallest_display_point_size; --size) {
        if (drawn_width(QFontMetrics(in_point_size(form_font, size)), text) <= available_width)
            return {text, size};
    }
    const QFontMetrics smallest(in_point_size(form_font, smallest_display_point_size));
    return {smallest.elidedText(text, Qt::ElideMiddle, available_width), smallest_display_point_size};
}

FittedDisplayText DisplayFits::fit(const QString& text, const QFont& form_font, int available_width)
{
    // A fit holds only for the font and width it was measured with.
    if (form_font != font_ || available_width != available_width_ || fits_.size() >= most_remembered) {
        fits_.clear();
        font_ = form_font;
        available_width_ = available_width;
    }
    const auto known = fits_.constFind(text);
    if (known != fits_.constEnd())
        return *known;
    return *fits_.insert(text, fit_display_text(text, form_font, available_width));
}
