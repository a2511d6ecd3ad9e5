/*
 * Shows the recordings of all open device windows in one plot, keeping one trace per window with
 * its curve, source and signal connections. Changes in the list of windows add or drop traces; new
 * rows, cleared recordings and unit changes only request a frame, and draw() then does the work.
 * While following, draw() fits the time axis to all recordings and rebuilds the curves; otherwise
 * it leaves the view to the navigation. A trace must be disconnected and taken out of the
 * navigation before it is destroyed.
 */
#include "CompareSensors.h"

#include "ClockCurve.h"
#include "CompareColours.h"
#include "CompareLegend.h"
#include "DeviceWindow.h"
#include "FrameCachingCanvas.h"
#include "PlotNavigation.h"
#include "RecordingFunctions.h"
#include "StretchCurve.h"

#include <QEvent>
#include <QPointF>
#include <QVector>
#include <algorithm>
#include <qwt_legend.h>
#include <qwt_plot_grid.h>
#include <qwt_text.h>

CompareSensors::CompareSensors(QWidget* parent, OpenWindows open_windows)
    : QWidget(parent, Qt::Window)
    , open_windows_(std::move(open_windows))
{
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    dress_plot();
    navigation_ = std::make_unique<PlotNavigation>(ui.compare_plot);
    navigation_->set_clock_time(true);
    // Following again redraws at once instead of waiting for the next frame.
    connect(navigation_.get(), &PlotNavigation::following_changed, this, [this](bool following) {
        if (following)
            draw_following();
    });
    connect(ui.temperature_unit_selection, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CompareSensors::unit_changed);
    // Adds the windows already open. It must come after the navigation is made, since add_trace
    // registers each curve there.
    open_windows_changed();
}

CompareSensors::~CompareSensors() = default;

void CompareSensors::dress_plot()
{
    QwtPlot* plot = ui.compare_plot;
    // The canvas is replaced and the grid attached before follow_palette, which colours whichever
    // canvas and grid the plot has at that moment.
    plot->setCanvas(new FrameCachingCanvas);
    plot->setAxisTitle(QwtPlot::xBottom, QStringLiteral("Clock time"));
    plot->setAxisTitle(QwtPlot::yLeft, unit_symbol(unit()));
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
    // No pointer to the grid is kept, so it is looked up among the plot's items by type, which
    // also makes the cast valid.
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
    // Closed windows go first, so that their colour slots are free for the windows added below.
    // The QPointer is null once its window has been destroyed, and such a trace goes as well.
    drop_traces_if([&open](const Trace& trace) {
        return !trace.window || std::find(open.begin(), open.end(), trace.window.data()) == open.end();
    });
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
    trace->label = sensor_label(window->sensor_name(), window->serial_number, window->com_port);
    // Slots are collected from the traces still shown. If the trace with slot 1 of three has
    // closed, the new one takes slot 1 and the others keep their colours.
    std::vector<std::size_t> taken;
    for (const auto& shown : traces_)
        taken.push_back(shown->colour_slot);
    trace->colour_slot = first_free_slot(taken);
    trace->curve = new StretchCurve;
    trace->curve->setPen(compare_colour(trace->colour_slot), 2);
    // A name or serial number is data, never markup.
    trace->curve->setTitle(QwtText(legend_text(trace->label, 0), QwtText::PlainText));
    trace->curve->attach(ui.compare_plot);
    trace->source = std::make_unique<RecordingPlotSource>(*window->recording_functions, *ui.temperature_unit_selection,
                                                          trace->label);
    navigation_->add_curve(*trace->source, trace->curve);

    const RecordingFunctions* store = window->recording_functions;
    // The Trace lives on the heap, so this pointer stays valid when traces_ grows or is reordered.
    // The lambdas below hold it, which is why the connections are stored and cut before the trace
    // is deleted.
    Trace* const kept = trace.get();
    trace->connections.push_back(
        connect(store, &RecordingFunctions::row_recorded_signal, this, [this] { frame_.request(); }));
    trace->connections.push_back(
        connect(store, &RecordingFunctions::recording_cleared, this, [this, kept] { recording_cleared(*kept); }));
    // Told directly, while its recording is still there, whatever the chooser's checks do.
    trace->connections.push_back(connect(window, &DeviceWindow::device_closed_signal, this, [this, kept] {
        drop_traces_if([kept](const Trace& shown) { return &shown == kept; });
        frame_.request();
    }));
    traces_.push_back(std::move(trace));
}

// Markers on the rows that went go with them (the source has dropped its pyramid).
void CompareSensors::recording_cleared(Trace& trace)
{
    navigation_->remove_curve(*trace.source);
    navigation_->add_curve(*trace.source, trace.curve);
    frame_.request();
}

void CompareSensors::drop_traces_if(const std::function<bool(const Trace&)>& closed_window)
{
    // A stable partition keeps the remaining traces in the order their windows opened, which
    // curves() promises. It also leaves the closed ones whole at the end, where the loop still
    // needs them; remove_if would not guarantee that.
    const auto closed = std::stable_partition(traces_.begin(), traces_.end(),
                                              [&closed_window](const auto& trace) { return !closed_window(*trace); });
    for (auto trace = closed; trace != traces_.end(); ++trace) {
        for (const QMetaObject::Connection& connection : (*trace)->connections)
            disconnect(connection);
        // The navigation was given both the source and the curve, so it lets go of them while both
        // still exist. The curve is deleted by hand because Trace holds it as a plain pointer; the
        // source goes with the trace in the erase below.
        navigation_->remove_curve(*(*trace)->source);
        (*trace)->curve->detach();
        delete (*trace)->curve;
    }
    traces_.erase(closed, traces_.end());
}

// A view zoomed in one unit means nothing in the other: the plot follows again.
void CompareSensors::unit_changed()
{
    ui.compare_plot->setAxisTitle(QwtPlot::yLeft, unit_symbol(unit()));
    navigation_->follow_live();
    frame_.request();
}

TemperatureUnit CompareSensors::unit() const
{
    return unit_of_selector_text(ui.temperature_unit_selection->currentText());
}

bool CompareSensors::show_legend_texts()
{
    bool changed = false;
    for (const auto& trace : traces_) {
        const QString text = legend_text(trace->label, trace->source->rows().size());
        // Titles are set only when they differ, which happens when a recording gets its first row
        // or is cleared. The result tells draw() whether the legend alone calls for a replot.
        if (trace->curve->title().text() != text) {
            trace->curve->setTitle(QwtText(text, QwtText::PlainText));
            changed = true;
        }
    }
    return changed;
}

// While following, every recording is on view, each drawn from all its rows.
void CompareSensors::draw_following()
{
    QwtPlot* plot = ui.compare_plot;
    std::optional<ClockRange> range;
    // All ranges are joined before any curve is built, because every curve is drawn for the same
    // span.
    for (const auto& trace : traces_)
        range = joined_range(range, trace->source->rows());
    // The width is at least 1, as a canvas not yet laid out may have none. Without any rows a
    // default range stands in, but the axis is then left alone and no curve is computed from it.
    const ClockSpan span =
        following_span(range.value_or(ClockRange{}), std::max(1, plot->canvas()->contentsRect().width()));
    if (range)
        plot->setAxisScale(QwtPlot::xBottom, span.x0_ms, span.x1_ms);
    for (const auto& trace : traces_) {
        RecordingPlotSource& source = *trace->source;
        // Stays empty for a recording that has not started, and setting empty samples below clears
        // what the curve showed before.
        VisibleCurve curve;
        if (range && source.recording_start_us())
            curve = clock_curve(source.rows(), source.caught_up_pyramid(), source.stretch_start_rows(),
                                *source.recording_start_us(), span, source.unit());
        QVector<QPointF> points;
        points.reserve(static_cast<int>(curve.x.size()));
        for (std::size_t i = 0; i < curve.x.size(); ++i)
            points.append(QPointF(curve.x[i], curve.y[i]));
        trace->curve->set_stretch_starts(std::move(curve.stretch_starts));
        trace->curve->setSamples(points);
    }
    plot->replot();
}

void CompareSensors::draw()
{
    // Needed in both branches: draw_following replots anyway, while a zoomed view is replotted
    // here only if a legend text changed.
    const bool legend_changed = show_legend_texts();
    navigation_->rows_changed();
    if (navigation_->following())
        draw_following();
    else if (legend_changed)
        ui.compare_plot->replot();
}
