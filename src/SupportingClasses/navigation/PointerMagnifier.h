#pragma once

#include <QPoint>
#include <functional>
#include <optional>
#include <qwt_plot.h>
#include <qwt_plot_magnifier.h>

// The wheel zooms the time axis around the pointer, Shift+wheel the
// temperature axis; the value under the pointer stays where it is.
class PointerMagnifier final : public QwtPlotMagnifier {
public:
    // zoomed is called after each change of the axes, before any replot.
    PointerMagnifier(QWidget* canvas, std::function<void()> zoomed);

protected:
    void widgetWheelEvent(QWheelEvent* event) override;
    void rescale(double factor) override;

private:
    std::function<void()> zoomed_;
    QwtPlot::Axis axis_ = QwtPlot::xBottom;
    std::optional<QPoint> pointer_;
};
