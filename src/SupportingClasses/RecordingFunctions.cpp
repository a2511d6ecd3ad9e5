#include "RecordingFunctions.h"

#include "MeasurementText.h"
#include "RecordingInterval.h"
#include "StretchCurve.h"

#include <QComboBox>
#include <QPointF>
#include <QVector>
#include <cmath>
#include <qwt_plot.h>
#include <qwt_text.h>

RecordingFunctions::RecordingFunctions(QObject* parent, const QComboBox* temperature_unit_selection,
                                       QwtPlot* graph_to_update, const Clock& clock)
    : QObject(parent)
    , temperature_unit_selection_(temperature_unit_selection)
    , graph_(graph_to_update)
    , clock_(clock)
    , data_line_(new StretchCurve)
{
    data_line_->setPen(QColor(Qt::blue));
    data_line_->attach(graph_);
}

void RecordingFunctions::save_data_to_list(const QString& celsius_data, const QString& recording_interval_string,
                                           std::int64_t arrival_us)
{
    const double interval = recording_interval_seconds(recording_interval_string).value_or(0.1);
    const std::optional<double> celsius = convert_measurement(celsius_data);
    if (!celsius || !latest_recording_start_time_us_)
        return;
    const double fahrenheit = celsius_to_fahrenheit(*celsius);

    const double seconds_since_start = seconds_between_us(*latest_recording_start_time_us_, arrival_us);
    if (!(seconds_between_us(last_measurement_us_, arrival_us) > interval))
        return;
    // Texts reach this thread in batches; timing each by its arrival keeps
    // the recorded readings those of a text-by-text hand-over.
    last_measurement_us_ = arrival_us;

    if (plot_.x.size() > chunks_of_graph_to_use * 3 / 2)
        compressGraphData();
    if (gap_before_next_row_ && !recording_.empty()) {
        stretch_start_rows_.push_back(recording_.size());
        plot_.begin_stretch();
    }
    gap_before_next_row_ = false;
    plot_.append({seconds_since_start, *celsius, fahrenheit});

    const QString unit_text = temperature_unit_selection_->currentText();
    plot_shows_fahrenheit_ = is_fahrenheit_text(unit_text);
    if (unit_text != last_temperature_unit_selection_)
        set_left_axis_title(plot_shows_fahrenheit_);
    last_temperature_unit_selection_ = unit_text;

    plot_frame_.request();
    recording_.emplace_back(arrival_us, seconds_since_start, *celsius);
    if (row_recorded_)
        row_recorded_(recording_.back());
}

void RecordingFunctions::start_timer()
{
    const std::int64_t now_us = clock_.now_us();
    latest_recording_start_time_us_ = now_us;
    last_measurement_us_ = now_us;
}

double RecordingFunctions::returnCurrentTimer() const
{
    if (!latest_recording_start_time_us_)
        return 0.0;
    return seconds_between_us(*latest_recording_start_time_us_, clock_.now_us());
}

void RecordingFunctions::compressGraphData()
{
    plot_ = thin_plot_lists(recording_, returnCurrentTimer() / chunks_of_graph_to_use, stretch_start_rows_);
}

PlotPoint RecordingFunctions::compressSelectedPoints(const std::vector<RecordedRow>& data_points_to_compress)
{
    return compress_selected_points(data_points_to_compress);
}

void RecordingFunctions::clear_recording()
{
    // Readings recorded before the clear still reach the curve it keeps.
    plot_frame_.tick();
    recording_ = RecordedRows();
    stretch_start_rows_.clear();
    gap_before_next_row_ = false;
    plot_ = PlotLists();
}

void RecordingFunctions::link_lost()
{
    gap_before_next_row_ = true;
}

const std::vector<double>& RecordingFunctions::graph_y_axis_list() const
{
    return plot_shows_fahrenheit_ ? plot_.fahrenheit : plot_.celsius;
}

void RecordingFunctions::set_left_axis_title(bool fahrenheit)
{
    const QString title = fahrenheit ? QStringLiteral("<h1 style=\"color:gray;\">°F</h1>")
                                     : QStringLiteral("<h1 style=\"color:gray;\">°C</h1>");
    graph_->setAxisTitle(QwtPlot::yLeft, QwtText(title, QwtText::RichText));
}

// Readings of inf or nan stay in the recording but are left out here, so they
// neither draw nor stretch the autoscaled axes.
void RecordingFunctions::show_plot_lists()
{
    const std::vector<double>& y = graph_y_axis_list();
    QVector<QPointF> points;
    points.reserve(static_cast<int>(plot_.x.size()));
    std::vector<int> stretch_starts;
    auto next_stretch = plot_.stretch_starts.begin();
    for (std::size_t i = 0; i < plot_.x.size(); ++i) {
        if (next_stretch != plot_.stretch_starts.end() && *next_stretch == i) {
            ++next_stretch;
            if (!points.isEmpty() && (stretch_starts.empty() || stretch_starts.back() != points.size()))
                stretch_starts.push_back(points.size());
        }
        if (std::isfinite(y[i]))
            points.append(QPointF(plot_.x[i], y[i]));
    }
    data_line_->set_stretch_starts(std::move(stretch_starts));
    data_line_->setSamples(points);
    graph_->replot();
}
