#include "AlarmLimitLines.h"

#include "AlarmText.h"

#include <QPainter>
#include <QPen>
#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>

namespace {

// A limit far off the view (a sensor at 23 °C, a limit at 40) draws nothing:
// Qwt would lay its label's text out at every replot, ten a second, only for
// the canvas to clip it. The label stands above the line.
class LimitLine final : public QwtPlotMarker {
public:
    using QwtPlotMarker::QwtPlotMarker;

    void draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
              const QRectF& canvas_rect) const override
    {
        const double y = y_map.transform(yValue());
        const double label_reach = label().textSize(painter->font()).height() + spacing() + 1;
        if (y < canvas_rect.top() - 1 || y > canvas_rect.bottom() + label_reach)
            return;
        QwtPlotMarker::draw(painter, x_map, y_map, canvas_rect);
    }
};

QwtPlotMarker* limit_line(QwtPlot* plot, const QString& title)
{
    auto* line = new LimitLine(title);
    line->setLineStyle(QwtPlotMarker::HLine);
    line->setLinePen(QColor(0xb0, 0, 0), 1, Qt::DashLine);
    line->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->attach(plot);
    line->hide();
    return line;
}

void place(QwtPlotMarker* line, const std::optional<double>& limit_c, TemperatureUnit unit)
{
    line->setVisible(limit_c.has_value());
    if (!limit_c)
        return;
    line->setYValue(in_unit(*limit_c, unit));
    QwtText label(line->title().text());
    label.setColor(QColor(0xb0, 0, 0));
    line->setLabel(label);
}

}  // namespace

AlarmLimitLines::AlarmLimitLines(QwtPlot* plot)
    : plot_(plot)
    , low_(limit_line(plot, alarm_kind_text(AlarmKind::Low)))
    , high_(limit_line(plot, alarm_kind_text(AlarmKind::High)))
{
}

void AlarmLimitLines::show(const AlarmLimits& limits, TemperatureUnit unit)
{
    place(low_, limits.low_c, unit);
    place(high_, limits.high_c, unit);
    plot_->replot();
}
