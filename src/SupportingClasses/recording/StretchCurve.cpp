#include "StretchCurve.h"

void StretchCurve::set_stretch_starts(std::vector<int> starts)
{
    stretch_starts_ = std::move(starts);
}

void StretchCurve::drawSeries(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                              const QRectF& canvas_rect, int from, int to) const
{
    if (to < 0)
        to = static_cast<int>(dataSize()) - 1;
    int begin = from;
    for (const int start : stretch_starts_) {
        if (start <= begin)
            continue;
        if (start > to)
            break;
        QwtPlotCurve::drawSeries(painter, x_map, y_map, canvas_rect, begin, start - 1);
        begin = start;
    }
    QwtPlotCurve::drawSeries(painter, x_map, y_map, canvas_rect, begin, to);
}
