#include "CompareSensors.h"

#include "ClockCurve.h"
#include "CompareColours.h"
#include "CompareLegend.h"
#include "DeviceWindow.h"
#include "MeasurementText.h"
#include "RecordingFunctions.h"
#include "StretchCurve.h"

#include <QEvent>
#include <QPointF>
#include <QVector>
#include <algorithm>
#include <qwt_date_scale_draw.h>
#include <qwt_date_scale_engine.h>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>

CompareSensors::CompareSensors(QWidget* parent, OpenWindows open_windows)
    : QWidget(parent, Qt::Window)
    , open_windows_(std::move(open_windows))
{
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    dress_plot();
    connect(ui.temperature_unit_selection, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { frame_.request(); });
    open_windows_changed();
}

void CompareSensors::dress_plot()
{
    QwtPlot* plot = ui.compare_plot;
    plot->setAxisScaleDraw(QwtPlot::xBottom, new QwtDateScaleDraw(Qt::LocalTime));
    plot->setAxisScaleEngine(QwtPlot::xBottom, new QwtDateScaleEngine(Qt::LocalTime));
    plot->setAxisTitle(QwtPlot::xBottom, QStringLiteral("Clock time"));
    plot->insertLegend(new QwtLegend, QwtPlot::RightLegend);
    auto* grid = new QwtPlotGrid;
    grid->attach(plot);
    follow_palette();
}

// The canvas and the grid take the palette's colours, so the plot reads as
// well under a dark theme as under the default one (white).
void CompareSensors::follow_palette()
{
    QwtPlot* plot = ui.compare_plot;
    plot->setCanvasBackground(palette().brush(QPalette::Base));
    for (QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotGrid))
        static_cast<QwtPlotGrid*>(item)->setPen(palette().color(QPalette::Mid), 0, Qt::DotLine);
    plot->replot();
}

void CompareSensors::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        follow_palette();
    QWidget::changeEvent(event);
}

std::vector<const StretchCurve*> CompareSensors::curves() const
{
    std::vector<const StretchCurve*> shown;
    for (const auto& trace : traces_)
        shown.push_back(trace->curve);
    return shown;
}

void CompareSensors::open_windows_changed()
{
    const std::vector<DeviceWindow*> open = open_windows_();
    drop_traces_of_closed_windows(open);
    for (DeviceWindow* window : open) {
        const bool shown = std::any_of(traces_.begin(), traces_.end(),
                                       [window](const auto& trace) { return trace->window == window; });
        if (!shown)
            add_trace(window);
    }
    frame_.request();
}

void CompareSensors::add_trace(DeviceWindow* window)
{
    auto trace = std::make_unique<Trace>();
    trace->window = window;
    trace->label = sensor_label(window->serial_number, window->com_port);
    std::vector<std::size_t> taken;
    for (const auto& shown : traces_)
        taken.push_back(shown->colour_slot);
    trace->colour_slot = first_free_slot(taken);
    trace->curve = new StretchCurve;
    trace->curve->setPen(compare_colour(trace->colour_slot), 2);
    trace->curve->setTitle(legend_text(trace->label, 0));
    trace->curve->attach(ui.compare_plot);

    const RecordingFunctions* recording = window->recording_functions;
    Trace* const kept = trace.get();
    trace->connections.push_back(
        connect(recording, &RecordingFunctions::row_recorded_signal, this, [this] { frame_.request(); }));
    trace->connections.push_back(connect(recording, &RecordingFunctions::recording_cleared_signal, this, [this, kept] {
        kept->pyramid.clear();
        frame_.request();
    }));
    traces_.push_back(std::move(trace));
}

void CompareSensors::drop_traces_of_closed_windows(const std::vector<DeviceWindow*>& open)
{
    const auto closed = std::remove_if(traces_.begin(), traces_.end(), [&open](const auto& trace) {
        return !trace->window || std::find(open.begin(), open.end(), trace->window.data()) == open.end();
    });
    for (auto trace = closed; trace != traces_.end(); ++trace) {
        for (const QMetaObject::Connection& connection : (*trace)->connections)
            disconnect(connection);
        (*trace)->curve->detach();
        delete (*trace)->curve;
    }
    traces_.erase(closed, traces_.end());
}

TemperatureUnit CompareSensors::unit() const
{
    return unit_of_selector_text(ui.temperature_unit_selection->currentText());
}

void CompareSensors::draw()
{
    QwtPlot* plot = ui.compare_plot;
    const TemperatureUnit shown_unit = unit();
    plot->setAxisTitle(QwtPlot::yLeft, unit_symbol(shown_unit));

    std::optional<ClockRange> range;
    for (const auto& trace : traces_) {
        if (!trace->window)
            continue;
        const RecordedRows& rows = trace->window->recording_functions->current_recorded_data_list();
        trace->pyramid.catch_up(rows);
        trace->curve->setTitle(legend_text(trace->label, rows.size()));
        range = joined_range(range, rows);
    }
    const int pixel_width = std::max(1, plot->canvas()->width());
    if (following_ && range) {
        const ClockSpan span = following_span(*range, pixel_width);
        plot->setAxisScale(QwtPlot::xBottom, span.x0_ms, span.x1_ms);
    }
    const QwtInterval shown = plot->axisInterval(QwtPlot::xBottom);
    const ClockSpan span{shown.minValue(), shown.maxValue(), pixel_width};

    for (const auto& trace : traces_) {
        if (!trace->window)
            continue;
        const RecordingFunctions& recording = *trace->window->recording_functions;
        const RecordedRows& rows = recording.current_recorded_data_list();
        VisibleCurve curve;
        if (!rows.empty() && recording.recording_start_us())
            curve = clock_curve(rows, trace->pyramid, recording.stretch_start_rows(), *recording.recording_start_us(),
                                span, shown_unit);
        QVector<QPointF> points;
        points.reserve(static_cast<int>(curve.x.size()));
        for (std::size_t i = 0; i < curve.x.size(); ++i)
            points.append(QPointF(curve.x[i], curve.y[i]));
        trace->curve->set_stretch_starts(std::move(curve.stretch_starts));
        trace->curve->setSamples(points);
    }
    plot->replot();
}
