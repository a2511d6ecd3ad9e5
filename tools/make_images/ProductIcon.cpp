/*
 * Paints the white tile first and the emblem over it; the canvas stays transparent outside the
 * rounded corners.
 */
#include "ProductIcon.h"

#include "Canvas.h"
#include "Emblem.h"

#include <QPainter>

QImage draw_product_icon()
{
    QImage icon = transparent_canvas(QSize(256, 256));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xD5, 0xDC, 0xE2), 4));
    painter.setBrush(Qt::white);
    // The pen is 4 wide and centred on the edge, so an inset of 2 puts the outline's outer side at
    // 0 and 256.
    painter.drawRoundedRect(QRectF(2, 2, 252, 252), 44, 44);
    draw_emblem(painter, QRectF(22, 22, 212, 212));
    return icon;
}
