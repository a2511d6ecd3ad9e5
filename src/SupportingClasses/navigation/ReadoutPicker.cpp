/*
 * Keeps the tracker on without a rubber band, and asks readout_ for the text anew whenever Qwt
 * wants it, coloured by the canvas's palette at that moment.
 */
#include "ReadoutPicker.h"

#include <QWidget>
#include <qwt_text.h>

ReadoutPicker::ReadoutPicker(QWidget* canvas, std::function<QString(const QPoint&)> readout)
    : QwtPlotPicker(canvas)
    , readout_(std::move(readout))
{
    setTrackerMode(QwtPicker::AlwaysOn);
    setRubberBand(QwtPicker::NoRubberBand);
}

QwtText ReadoutPicker::trackerText(const QPoint& position) const
{
    QwtText text(readout_(position), QwtText::PlainText);
    text.setBackgroundBrush(canvas()->palette().brush(QPalette::Base));
    text.setColor(canvas()->palette().color(QPalette::Text));
    return text;
}
