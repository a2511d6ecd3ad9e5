#pragma once

#include <QPoint>
#include <functional>
#include <qwt_plot_zoomer.h>

// Zooms to the rectangle of a left drag. A left click, too small a
// rectangle to zoom to, is handed on instead. Each drag zooms from the view
// as it is then (autoscaled, panned or zoomed): the zoom stack is not used.
class ClickingZoomer final : public QwtPlotZoomer {
public:
    // clicked gets the click's place on the canvas.
    ClickingZoomer(QWidget* canvas, std::function<void(const QPoint&)> clicked);

protected:
    void begin() override;
    bool accept(QPolygon& points) const override;

private:
    std::function<void(const QPoint&)> clicked_;
};
