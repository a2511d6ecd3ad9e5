#include "AlarmLimitLines.h"

#include "AlarmText.h"

#include <QPen>
#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

namespace {

QwtPlotMarker* limit_line(QwtPlot* plot, const QString& title)
{
    auto* line = new QwtPlotMarker(title);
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
