/*
 * Keeps one curve on a Qwt plot in step with the recording's point lists. New data sets the unit
 * and asks the frame pacer for a frame; that frame runs the rows handler and then, while
 * following, turns the lists into curve samples and replots. Switching following on, or changing
 * the time axis while following, redraws without waiting for a frame. Unit, time mode and start
 * time are state that the redraw reads, so they must be set before it.
 */
#include "PlotView.h"

#include "FrameCachingCanvas.h"
#include "StretchCurve.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointF>
#include <QVector>
#include <cmath>
#include <qwt_plot.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

namespace {

void colour_axis(QwtPlot* plot, QwtPlot::Axis axis, const QColor& text)
{
    QwtScaleWidget* scale = plot->axisWidget(axis);
    QPalette palette = scale->palette();
    palette.setColor(QPalette::WindowText, text);  // axis line and ticks
    palette.setColor(QPalette::Text, text);        // tick texts
    scale->setPalette(palette);
}

const QString seconds_title = QStringLiteral("<h2 style=\"color:gray;\">Seconds since start of recording</h2>");
const QString clock_title = QStringLiteral("<h2 style=\"color:gray;\">Local time</h2>");
const QString celsius_title = QStringLiteral("<h1 style=\"color:gray;\">\u00b0C</h1>");
const QString fahrenheit_title = QStringLiteral("<h1 style=\"color:gray;\">\u00b0F</h1>");

}  // namespace

PlotView::PlotView(QwtPlot* plot, const PlotLists& lists)
    : plot_(plot)
    , lists_(lists)
    , data_line_(new StretchCurve)
{
    // The canvas is replaced before the theme is applied, because the theme's background is set on
    // the canvas in place at that time.
    plot_->setCanvas(new FrameCachingCanvas);
    plot_->setAutoFillBackground(true);
    apply_theme(QGuiApplication::palette());
    plot_->setAxisTitle(QwtPlot::xBottom, QwtText(seconds_title, QwtText::RichText));
    plot_->setAxisTitle(QwtPlot::yLeft, QwtText(celsius_title, QwtText::RichText));

    data_line_->setPen(QColor(Qt::blue));
    data_line_->attach(plot_);
}

// The form paints the window white whatever the theme, so the plot takes
// its colours from the theme itself.
void PlotView::apply_theme(const QPalette& theme)
{
    const QColor background = theme.color(QPalette::Base);
    const QColor text = theme.color(QPalette::Text);
    plot_->setCanvasBackground(background);
    QPalette palette = plot_->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, theme.color(QPalette::Highlight));
    plot_->setPalette(palette);
    colour_axis(plot_, QwtPlot::xBottom, text);
    colour_axis(plot_, QwtPlot::yLeft, text);
}

void PlotView::set_following(bool following)
{
    // Turning it off leaves the last drawn curve as it is.
    following_ = following;
    if (following)
        show_lists();
}

void PlotView::set_clock_time(bool clock_time)
{
    clock_time_ = clock_time;
    plot_->setAxisTitle(QwtPlot::xBottom, QwtText(clock_time ? clock_title : seconds_title, QwtText::RichText));
    if (following_)
        show_lists();
}

TimeAxisMapping PlotView::time_axis() const
{
    return clock_time_ ? TimeAxisMapping::clock_time(start_us_) : TimeAxisMapping::seconds_since_start();
}

void PlotView::show_frame()
{
    // The handler runs even when the view is not following.
    if (rows_shown_)
        rows_shown_();
    if (following_)
        show_lists();
}

void PlotView::show_at_next_frame(bool fahrenheit)
{
    // The unit changes at once, so shown_y() may already return the other list while the old curve
    // is still on screen.
    fahrenheit_ = fahrenheit;
    frame_.request_riding_along();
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
    const TimeAxisMapping axis = time_axis();
    QVector<QPointF> points;
    points.reserve(static_cast<int>(lists_.x.size()));
    std::vector<int> stretch_starts;
    auto next_stretch = lists_.stretch_starts.begin();
    for (std::size_t i = 0; i < lists_.x.size(); ++i) {
        if (next_stretch != lists_.stretch_starts.end() && *next_stretch == i) {
            ++next_stretch;
            // Starts are counted in kept points, not list indices: with a start at 3 and a nan at
            // 1, the curve's start is 2. A stretch without finite values adds no point, so the
            // next start would repeat and is skipped.
            if (!points.isEmpty() && (stretch_starts.empty() || stretch_starts.back() != points.size()))
                stretch_starts.push_back(points.size());
        }
        if (std::isfinite(y[i]))
            points.append(QPointF(axis.axis_x(lists_.x[i]), y[i]));
    }
    // The starts index into these samples, so both are replaced before the replot.
    data_line_->set_stretch_starts(std::move(stretch_starts));
    data_line_->setSamples(points);
    plot_->replot();
}
