#include "Canvas.h"

QImage transparent_canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // 72 dpi; QImage would otherwise take the screen's, and the PNG would differ between machines.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
}
