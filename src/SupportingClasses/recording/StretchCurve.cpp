/*
 * Splits each draw request at the stretch starts and lets QwtPlotCurve draw every part on its own,
 * so no line crosses a gap.
 */
#include "StretchCurve.h"

#include <qwt_symbol.h>

// The indices refer to the curve's samples, so set them together with the samples. No replot is
// asked for here.
void StretchCurve::set_stretch_starts(std::vector<int> starts)
{
    stretch_starts_ = std::move(starts);
}

void StretchCurve::drawSeries(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                              const QRectF& canvas_rect, int from, int to) const
{
    // Qwt passes a negative end to mean up to the last sample.
    if (to < 0)
        to = static_cast<int>(dataSize()) - 1;
    int begin = from;
    // For samples 0 to 9 and starts 0, 4 and 7, the start at 0 is skipped and the parts are 0 to
    // 3, 4 to 6 and 7 to 9. The starts must ascend, since the first one past the end stops the
    // loop.
    for (const int start : stretch_starts_) {
        if (start <= begin)
            continue;
        if (start > to)
            break;
        draw_stretch(painter, x_map, y_map, canvas_rect, begin, start - 1);
        begin = start;
    }
    draw_stretch(painter, x_map, y_map, canvas_rect, begin, to);
}

void StretchCurve::draw_stretch(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                                const QRectF& canvas_rect, int from, int to) const
{
    QwtPlotCurve::drawSeries(painter, x_map, y_map, canvas_rect, from, to);
    if (from != to)
        return;
    // A line through one point draws nothing: a lone reading shows as a dot.
    const int size = 2 * pen().width() + 3;
    // A pen of width 1 gives a dot of size 5, so the dot stays wider than the line at any pen
    // width.
    const QwtSymbol dot(QwtSymbol::Ellipse, QBrush(pen().color()), QPen(pen().color()), QSize(size, size));
    drawSymbols(painter, dot, x_map, y_map, canvas_rect, from, to);
}
