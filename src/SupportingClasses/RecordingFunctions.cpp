#include "RecordingFunctions.h"

#include "MeasurementText.h"

#include <QComboBox>

namespace {

double recording_interval_seconds(const QString& interval_text)
{
    if (interval_text == QLatin1String("1s"))
        return 1.0;
    if (interval_text == QLatin1String("10s"))
        return 10.1;
    if (interval_text == QLatin1String("1m"))
        return 60.0;
    if (interval_text == QLatin1String("10m"))
        return 600.0;
    if (interval_text == QLatin1String("1h"))
        return 3600.0;
    return 0.1;
}

}  // namespace

RecordingFunctions::RecordingFunctions(QObject* parent, const QComboBox* temperature_unit_selection,
                                       QwtPlot* graph_to_update, const Clock& clock)
    : QObject(parent)
    , temperature_unit_selection_(temperature_unit_selection)
    , clock_(clock)
    , plot_view_(graph_to_update, plot_)
{
}

void RecordingFunctions::save_data_to_list(const QString& celsius_data, const QString& recording_interval_string,
                                           std::int64_t arrival_us)
{
    const double interval = recording_interval_seconds(recording_interval_string);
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
    const bool shows_fahrenheit = is_fahrenheit_text(unit_text);
    if (unit_text != last_temperature_unit_selection_)
        plot_view_.set_left_axis_title(shows_fahrenheit);
    last_temperature_unit_selection_ = unit_text;

    plot_view_.show_at_next_frame(shows_fahrenheit);
    recording_.emplace_back(arrival_us, seconds_since_start, *celsius);
    if (row_recorded_)
        row_recorded_(recording_.back());
    emit row_recorded_signal();
}

void RecordingFunctions::start_timer()
{
    const std::int64_t now_us = clock_.now_us();
    latest_recording_start_time_us_ = now_us;
    last_measurement_us_ = now_us;
    plot_view_.set_recording_start_us(now_us);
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
    plot_view_.frame().tick();
    recording_ = RecordedRows();
    stretch_start_rows_.clear();
    gap_before_next_row_ = false;
    plot_ = PlotLists();
    emit recording_cleared();
}

void RecordingFunctions::link_lost()
{
    gap_before_next_row_ = true;
}

const std::vector<double>& RecordingFunctions::graph_y_axis_list() const
{
    return plot_view_.shown_y();
}
