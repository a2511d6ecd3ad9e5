/*
 * Draws two button symbols as black strokes on a transparent canvas, each with coordinates matched
 * to its pen width.
 */
#include "ActionIcons.h"

#include "Canvas.h"

#include <QPainter>
#include <QPolygonF>

namespace {

// Strokes are placed so that they cover whole pixels and stay sharp at their native size.
void use_outline_pen(QPainter& painter, double stroke)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Square caps lengthen an open line by half the stroke at each end, so the lid from 7.5 to
    // 28.5 covers 6 to 30.
    painter.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
}

}  // namespace

QImage draw_floppy_disk()
{
    QImage image = transparent_canvas(QSize(24, 24));
    QPainter painter(&image);
    // A stroke 2 wide needs whole coordinates: centred on 4, it covers 3 to 5.
    use_outline_pen(painter, 2);

    painter.drawPolygon(QPolygonF({{4, 4}, {16, 4}, {20, 8}, {20, 20}, {4, 20}}));  // body
    painter.drawRect(QRectF(8, 4, 7, 5));                                           // shutter
    painter.drawRect(QRectF(8, 14, 8, 6));                                          // label
    painter.fillRect(QRectF(12, 5, 2, 3), Qt::black);                               // shutter window
    return image;
}

QImage draw_trash_can()
{
    QImage image = transparent_canvas(QSize(36, 36));
    QPainter painter(&image);
    // A stroke 3 wide needs half coordinates: centred on 9.5, it covers 8 to 11.
    use_outline_pen(painter, 3);

    painter.drawLine(QPointF(7.5, 9.5), QPointF(28.5, 9.5));                                    // lid
    painter.drawPolyline(QPolygonF({{13.5, 9.5}, {13.5, 4.5}, {22.5, 4.5}, {22.5, 9.5}}));      // handle
    painter.drawPolyline(QPolygonF({{10.5, 13.5}, {10.5, 29.5}, {25.5, 29.5}, {25.5, 13.5}}));  // body

    // Flat caps end the ribs exactly at 15 and 26.
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    for (double x : {15.0, 21.0})
        painter.drawLine(QPointF(x, 15), QPointF(x, 26));
    return image;
}
