#pragma once

#include <qwt_plot_curve.h>

#include <vector>

// A curve drawn as separate connected stretches: no line joins the last
// point of one stretch to the first of the next, so time without readings
// shows as a gap. A stretch of one point shows as a dot.
class StretchCurve final : public QwtPlotCurve {
public:
    // Ascending sample indices at which a new stretch begins.
    void set_stretch_starts(std::vector<int> starts);
    const std::vector<int>& stretch_starts() const { return stretch_starts_; }

protected:
    void drawSeries(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map, const QRectF& canvas_rect,
                    int from, int to) const override;

private:
    void draw_stretch(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map, const QRectF& canvas_rect,
                      int from, int to) const;

    std::vector<int> stretch_starts_;
};
