#include "PointerMagnifier.h"

#include <QWheelEvent>
#include <cmath>
#include <qwt_scale_map.h>

PointerMagnifier::PointerMagnifier(QWidget* canvas, std::function<void()> zoomed)
    : QwtPlotMagnifier(canvas)
    , zoomed_(std::move(zoomed))
{
    // Right and middle drags pan; only the wheel zooms.
    setMouseButton(Qt::NoButton);
}

void PointerMagnifier::widgetWheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Some systems turn Shift+wheel into a sideways wheel.
    const int steps = delta.y() != 0 ? delta.y() : delta.x();
    if (steps == 0)
        return;
    axis_ = event->modifiers() & Qt::ShiftModifier ? QwtPlot::yLeft : QwtPlot::xBottom;
    pointer_ = event->position().toPoint();
    // Turning the wheel away from the user zooms in.
    rescale(std::pow(wheelFactor(), steps / 120.0));
    pointer_.reset();
    axis_ = QwtPlot::xBottom;
}

void PointerMagnifier::rescale(double factor)
{
    QwtPlot* const plot = this->plot();
    if (!plot || factor <= 0 || factor == 1.0)
        return;
    const QwtScaleMap map = plot->canvasMap(axis_);
    const QRect canvas = plot->canvas()->contentsRect();
    const QPoint pointer = pointer_.value_or(canvas.center());
    const double fixed = map.invTransform(axis_ == QwtPlot::xBottom ? pointer.x() : pointer.y());
    plot->setAxisScale(axis_, fixed + (map.s1() - fixed) * factor, fixed + (map.s2() - fixed) * factor);
    zoomed_();
}
