#include "FrameCachingCanvas.h"

#include <QPainter>
#include <QRegion>
#include <QStyleOption>

FrameCachingCanvas::FrameCachingCanvas(QwtPlot* plot)
    : QwtPlotCanvas(plot)
{
    // A replot asks for a paint, which Qt folds with the window's other
    // changes (the live reading, the axes) into one flush to the screen,
    // rather than painting and flushing the canvas on its own at once.
    setPaintAttribute(QwtPlotCanvas::ImmediatePaint, false);
    // Every replot (a row, ten a second while recording) made Qwt's own
    // picture of the canvas anew: a new pixmap filled, drawn and copied into
    // the window's backing store, which Qt keeps anyway. Drawn straight into
    // that, a replot costs the drawing only; a moving cursor readout or
    // rubber band then redraws the canvas under it, which is as cheap.
    setPaintAttribute(QwtPlotCanvas::BackingStore, false);
}

bool FrameCachingCanvas::FrameLook::operator==(const FrameLook& other) const
{
    return size == other.size && device_pixel_ratio == other.device_pixel_ratio && palette_key == other.palette_key
        && style == other.style && frame_style == other.frame_style && line_width == other.line_width
        && mid_line_width == other.mid_line_width && option_state == other.option_state && direction == other.direction;
}

FrameCachingCanvas::FrameLook FrameCachingCanvas::current_look(qreal device_pixel_ratio) const
{
    // The style draws in the colours of the widget's state (enabled, active window).
    QStyleOption option;
    option.initFrom(this);
    FrameLook look;
    look.size = size();
    look.device_pixel_ratio = device_pixel_ratio;
    look.palette_key = palette().cacheKey();
    look.style = style();
    look.frame_style = frameStyle();
    look.line_width = lineWidth();
    look.mid_line_width = midLineWidth();
    look.option_state = static_cast<int>(option.state);
    look.direction = option.direction;
    return look;
}

void FrameCachingCanvas::drawBorder(QPainter* painter)
{
    const qreal ratio = painter->device()->devicePixelRatioF();
    const FrameLook look = current_look(ratio);
    if (frame_.isNull() || !(look == frame_look_)) {
        frame_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::transparent);
        QPainter picture(&frame_);
        QwtPlotCanvas::drawBorder(&picture);
        frame_look_ = look;
    }
    // The frame lies outside the contents, so only those strips are copied.
    for (const QRect& strip : QRegion(rect()).subtracted(contentsRect()))
        painter->drawImage(strip, frame_, QRectF(QPointF(strip.topLeft()) * ratio, QSizeF(strip.size()) * ratio));
}
