/*
 * Builds the logo from vector paths and scales the finished picture to its display size. Each
 * letter function adds centre lines to a shared path and returns the x where the letter ends, from
 * which wordmark places the next. The stroked word is then fitted beside the emblem.
 */
#include "Logo.h"

#include "Canvas.h"
#include "Emblem.h"
#include "Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace {

// Monoline letters drawn as centre lines; the stroker gives them their weight.
// Units: x-height 100, ascender 150, baseline at y = 0 (y grows downwards).
constexpr double x_height = 100;
constexpr double ascender = 150;
constexpr double bowl = x_height / 2;
// Measured between centre lines: at weight 30, two upright strokes 44 apart show a gap of 14.
constexpr double letter_gap = 44;

double letter_C(QPainterPath& path, double x)
{
    const double r = ascender / 2;
    const QRectF circle(x, -ascender, 2 * r, 2 * r);
    // Angles run counter-clockwise from three o'clock, so 48 to 312 degrees leaves the opening on
    // the right. The tips lie at cos 48° = 0.67 of the radius, which gives the returned edge.
    path.arcMoveTo(circle, 48);
    path.arcTo(circle, 48, 264);
    return x + r + r * 0.67;
}

// The stem touches the bowl's rightmost point; its top alone tells an "a" (x-height) from a "d"
// (ascender).
double bowl_with_stem(QPainterPath& path, double x, double stem_top)
{
    path.addEllipse(QRectF(x, -x_height, 2 * bowl, 2 * bowl));
    path.moveTo(x + 2 * bowl, stem_top);
    path.lineTo(x + 2 * bowl, 0);
    return x + 2 * bowl;
}

double stem(QPainterPath& path, double x, double top)
{
    path.moveTo(x, top);
    path.lineTo(x, 0);
    return x;
}

double letter_r(QPainterPath& path, double x)
{
    stem(path, x, -x_height);
    const double r = 42;
    const QRectF shoulder(x, -x_height, 2 * r, 2 * r);
    path.arcMoveTo(shoulder, 180);
    // The negative sweep runs clockwise from the stem over the top to 50 degrees, and cos 50° =
    // 0.64 gives the returned edge.
    path.arcTo(shoulder, 180, -130);
    return x + r + r * 0.64;
}

double letter_x(QPainterPath& path, double x)
{
    const double w = 84;
    path.moveTo(x, -x_height);
    path.lineTo(x + w, 0);
    path.moveTo(x + w, -x_height);
    path.lineTo(x, 0);
    return x + w;
}

// Both paths share one coordinate system, so they must go through the same transform to stay
// aligned.
struct Wordmark {
    QPainterPath ink;
    QPainterPath accent;
};

Wordmark wordmark(double weight)
{
    QPainterPath lines;
    double x = letter_C(lines, 0) + letter_gap;
    x = bowl_with_stem(lines, x, -x_height) + letter_gap;
    x = stem(lines, x, -ascender) + letter_gap;
    x = bowl_with_stem(lines, x, -ascender) + letter_gap;
    x = letter_r(lines, x) + letter_gap * 0.8;
    const double i_stem = stem(lines, x, -x_height);
    letter_x(lines, i_stem + letter_gap);

    QPainterPathStroker stroker;
    stroker.setWidth(weight);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    Wordmark mark;
    // Merges overlapping strokes, such as a bowl and its stem, into one outline.
    mark.ink = stroker.createStroke(lines).simplified();
    // The dot of the i is the mercury's colour, tying the word to the emblem.
    mark.accent.addEllipse(QPointF(i_stem, -x_height - 0.9 * weight), weight * 0.62, weight * 0.62);
    return mark;
}

}  // namespace

QImage draw_logo()
{
    QImage logo = transparent_canvas(QSize(1013, 291));
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF emblem_box(24, 24, 243, 243);
    draw_emblem(painter, emblem_box);

    const Wordmark mark = wordmark(30);
    const QRectF text_area(emblem_box.right() + 56, 40, logo.width() - emblem_box.right() - 56 - 24, 211);
    const QRectF bounds = mark.ink.boundingRect().united(mark.accent.boundingRect());
    // The smaller ratio keeps the word's proportions and fits it in both directions.
    const double scale = std::min(text_area.width() / bounds.width(), text_area.height() / bounds.height());
    // The calls take effect last to first: the word's left middle moves to the origin, is scaled,
    // then lands at the text area's left middle, level with the emblem's centre at 145.5.
    QTransform fit;
    fit.translate(text_area.left(), text_area.center().y());
    fit.scale(scale, scale);
    fit.translate(-bounds.left(), -bounds.center().y());

    painter.setPen(Qt::NoPen);
    painter.setBrush(brand_ink());
    painter.drawPath(fit.map(mark.ink));
    painter.setBrush(brand_warm());
    painter.drawPath(fit.map(mark.accent));
    return logo;
}

QImage logo_as_shown()
{
    // A label scales the pixmap, which holds the image premultiplied.
    const QImage premultiplied = draw_logo().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The proportions differ slightly, 3.48 against 3.42, so the picture is squeezed a little in
    // width.
    QImage shown = premultiplied.scaled(logo_shown_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
    shown.setDotsPerMeterX(premultiplied.dotsPerMeterX());
    shown.setDotsPerMeterY(premultiplied.dotsPerMeterY());
    return shown;
}
