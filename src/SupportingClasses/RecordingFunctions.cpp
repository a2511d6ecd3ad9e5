/*
 * Turns arriving measurement texts into recorded rows and plot points. start_timer() fixes the
 * zero of the time axis, and save_data_to_list() then appends each due, readable measurement to
 * both the recording and the plot. The recording keeps its rows in full while the plot is rebuilt
 * from it when it grows too long, so thinning loses no recorded data.
 */
#include "RecordingFunctions.h"

#include "MeasurementText.h"
#include "RecordingInterval.h"

#include <QComboBox>

// plot_view_ is built from plot_, which works because the class declares plot_ before it.
RecordingFunctions::RecordingFunctions(QObject* parent, const QComboBox* temperature_unit_selection,
                                       QwtPlot* graph_to_update, const Clock& clock)
    : QObject(parent)
    , temperature_unit_selection_(temperature_unit_selection)
    , clock_(clock)
    , wall_clock_(clock)
    , plot_view_(graph_to_update, plot_)
{
}

void RecordingFunctions::save_data_to_list(const QString& celsius_data, const QString& recording_interval_string,
                                           std::int64_t arrival_us)
{
    // Texts reach this thread in batches; timing each by its arrival keeps
    // the recorded readings those of a text-by-text hand-over. Most texts of
    // a fast sensor come when no row is due, so they are not even converted.
    const std::int64_t interval_us = recording_interval_us(recording_interval_string).value_or(100'000);
    if (!latest_recording_start_time_ || !cadence_.is_due(arrival_us, interval_us))
        return;
    const std::optional<double> celsius = convert_measurement(celsius_data);
    if (!celsius)
        return;
    // Taken only after the text has converted, so an unreadable text does not use up the due row
    // and the next text can fill it.
    cadence_.take(arrival_us, interval_us);
    const double fahrenheit = celsius_to_fahrenheit(*celsius);
    const double seconds_since_start = seconds_between_us(latest_recording_start_time_->monotonic_us, arrival_us);

    // Thinning starts above 300 points (200 * 3 / 2). It runs before the new point is appended
    // because it rebuilds the plot from recording_, which does not hold the new row yet.
    if (plot_.x.size() > chunks_of_graph_to_use * 3 / 2)
        compressGraphData();
    if (gap_before_next_row_ && !recording_.empty()) {
        // The size before the append is the index the new row will get.
        stretch_start_rows_.push_back(recording_.size());
        plot_.begin_stretch();
    }
    gap_before_next_row_ = false;
    plot_.append({seconds_since_start, *celsius, fahrenheit});
    show_unit_chosen();
    recording_.emplace_back(wall_clock_.wall_us_at(arrival_us), seconds_since_start, *celsius);
    if (row_recorded_)
        row_recorded_(recording_.back());
}

void RecordingFunctions::show_unit_chosen()
{
    const QString unit_text = temperature_unit_selection_->currentText();
    const bool shows_fahrenheit = is_fahrenheit_text(unit_text);
    if (unit_text != last_temperature_unit_selection_)
        plot_view_.set_left_axis_title(shows_fahrenheit);
    last_temperature_unit_selection_ = unit_text;
    plot_view_.show_at_next_frame(shows_fahrenheit);
}

void RecordingFunctions::start_timer()
{
    // One clock reading serves both start times, so the wall and the monotonic value mean the same
    // moment.
    const std::int64_t now_us = clock_.monotonic_us();
    latest_recording_start_time_ = Start{wall_clock_.wall_us_at(now_us), now_us};
    cadence_ = RowCadence(latest_recording_start_time_->monotonic_us);
    plot_view_.set_recording_start_us(latest_recording_start_time_->wall_us);
}

double RecordingFunctions::returnCurrentTimer() const
{
    if (!latest_recording_start_time_)
        return 0.0;
    return seconds_between_us(latest_recording_start_time_->monotonic_us, clock_.monotonic_us());
}

std::optional<std::int64_t> RecordingFunctions::recording_start_us() const
{
    if (!latest_recording_start_time_)
        return std::nullopt;
    return latest_recording_start_time_->wall_us;
}

// After 600 s of recording, one step is 600 / 200 = 3 s.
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
    // Emitted last, so that receivers find the lists already empty. The start time is kept, so
    // later rows still count from it.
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
