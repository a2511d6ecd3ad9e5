/*
 * The selection starts from a zoom stack rebased on the axes as they are, and when it ends it
 * either zooms or, refused by the base class, goes to clicked_ as a click.
 */
#include "ClickingZoomer.h"

ClickingZoomer::ClickingZoomer(QWidget* canvas, std::function<void(const QPoint&)> clicked)
    : QwtPlotZoomer(canvas, false)
    , clicked_(std::move(clicked))
{
    setTrackerMode(QwtPicker::AlwaysOff);
    // The right and middle buttons pan: they must not step through the zoom stack.
    setMousePattern(QwtEventPattern::MouseSelect2, Qt::NoButton);
    setMousePattern(QwtEventPattern::MouseSelect3, Qt::NoButton);
    setMousePattern(QwtEventPattern::MouseSelect6, Qt::NoButton);
}

void ClickingZoomer::begin()
{
    setZoomBase(false);
    QwtPlotZoomer::begin();
}

bool ClickingZoomer::accept(QPolygon& points) const
{
    if (QwtPlotZoomer::accept(points))
        return true;
    // An empty selection has no place to report.
    if (!points.isEmpty())
        clicked_(points.first());
    return false;
}
