#include "Emblem.h"

#include "Palette.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// A rounded stem ending in a bulb, in unit-square coordinates. Stem and bulb are
// painted one after the other in the same colour: path union would flatten the
// bulb's curve at this small scale.
void draw_thermometer_shape(QPainter& painter, double stem_width, double stem_top, double bulb_radius)
{
    const QPointF bulb_centre(0.46, 0.685);
    const QRectF stem(bulb_centre.x() - stem_width / 2, stem_top, stem_width, bulb_centre.y() - stem_top);
    painter.drawRoundedRect(stem, stem_width / 2, stem_width / 2);
    painter.drawEllipse(bulb_centre, bulb_radius, bulb_radius);
}

}  // namespace

void draw_emblem(QPainter& painter, const QRectF& box)
{
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width(), box.height());
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient disc_fill(0.15, 0.1, 0.85, 0.9);
    disc_fill.setColorAt(0, brand_teal_light());
    disc_fill.setColorAt(1, brand_teal_dark());
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc_fill);
    painter.drawEllipse(QRectF(0, 0, 1, 1));

    painter.setBrush(Qt::white);
    draw_thermometer_shape(painter, 0.13, 0.17, 0.125);
    painter.setBrush(brand_warm());
    draw_thermometer_shape(painter, 0.06, 0.36, 0.08);

    QPen tick(Qt::white, 0.035, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(tick);
    struct Tick {
        double y;
        double length;
    };
    for (const Tick t : {Tick{0.24, 0.10}, Tick{0.34, 0.05}, Tick{0.44, 0.10}, Tick{0.54, 0.05}})
        painter.drawLine(QPointF(0.59, t.y), QPointF(0.59 + t.length, t.y));
    painter.restore();
}
