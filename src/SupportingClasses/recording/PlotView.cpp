#include "PlotView.h"

#include "FrameCachingCanvas.h"
#include "StretchCurve.h"

#include <QPointF>
#include <QVector>
#include <cmath>
#include <qwt_plot.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

namespace {

void style_axis(QwtPlot* plot, QwtPlot::Axis axis, const QString& rich_text_title)
{
    QwtScaleWidget* scale = plot->axisWidget(axis);
    QPalette palette = scale->palette();
    palette.setColor(QPalette::WindowText, Qt::black);  // axis line and ticks
    palette.setColor(QPalette::Text, Qt::black);        // tick texts
    scale->setPalette(palette);
    plot->setAxisTitle(axis, QwtText(rich_text_title, QwtText::RichText));
}

const QString celsius_title = QStringLiteral("<h1 style=\"color:gray;\">\u00b0C</h1>");
const QString fahrenheit_title = QStringLiteral("<h1 style=\"color:gray;\">\u00b0F</h1>");

}  // namespace

PlotView::PlotView(QwtPlot* plot, const PlotLists& lists)
    : plot_(plot)
    , lists_(lists)
    , data_line_(new StretchCurve)
{
    plot_->setCanvas(new FrameCachingCanvas);
    plot_->setCanvasBackground(Qt::white);
    plot_->setAutoFillBackground(true);
    QPalette palette = plot_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    plot_->setPalette(palette);
    style_axis(plot_, QwtPlot::xBottom,
               QStringLiteral("<h2 style=\"color:gray;\">Seconds since start of recording</h2>"));
    style_axis(plot_, QwtPlot::yLeft, celsius_title);

    data_line_->setPen(QColor(Qt::blue));
    data_line_->attach(plot_);
}

void PlotView::show_at_next_frame(bool fahrenheit)
{
    fahrenheit_ = fahrenheit;
    frame_.request();
}

void PlotView::set_left_axis_title(bool fahrenheit)
{
    plot_->setAxisTitle(QwtPlot::yLeft, QwtText(fahrenheit ? fahrenheit_title : celsius_title, QwtText::RichText));
}

// Readings of inf or nan stay in the recording but are left out here, so they
// neither draw nor stretch the autoscaled axes.
void PlotView::show_lists()
{
    const std::vector<double>& y = shown_y();
    QVector<QPointF> points;
    points.reserve(static_cast<int>(lists_.x.size()));
    std::vector<int> stretch_starts;
    auto next_stretch = lists_.stretch_starts.begin();
    for (std::size_t i = 0; i < lists_.x.size(); ++i) {
        if (next_stretch != lists_.stretch_starts.end() && *next_stretch == i) {
            ++next_stretch;
            if (!points.isEmpty() && (stretch_starts.empty() || stretch_starts.back() != points.size()))
                stretch_starts.push_back(points.size());
        }
        if (std::isfinite(y[i]))
            points.append(QPointF(lists_.x[i], y[i]));
    }
    data_line_->set_stretch_starts(std::move(stretch_starts));
    data_line_->setSamples(points);
    plot_->replot();
}
