#pragma once

#include <QImage>
#include <QPalette>
#include <QSize>
#include <qwt_plot_canvas.h>

class QStyle;

// A plot canvas that draws its frame from a picture of it, made again only
// when the size, palette, state, style or frame changes. The styles draw the frame's
// lines pixel by pixel, about 0.4 ms at every replot here, against a few
// microseconds for copying the picture's strips. It draws into the window's
// own backing store, without a pixmap of its own.
class FrameCachingCanvas final : public QwtPlotCanvas {
public:
    explicit FrameCachingCanvas(QwtPlot* plot = nullptr);

protected:
    void drawBorder(QPainter* painter) override;

private:
    struct FrameLook {
        QSize size;
        qreal device_pixel_ratio = 1.0;
        qint64 palette_key = 0;
        const QStyle* style = nullptr;
        int frame_style = 0;
        int line_width = 0;
        int mid_line_width = 0;
        int option_state = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const FrameLook& other) const;
    };

    FrameLook current_look(qreal device_pixel_ratio) const;

    QImage frame_;
    FrameLook frame_look_;
};
