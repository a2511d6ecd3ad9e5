/*
 * Answers the plot navigation from the recording store and the unit selector as they stand at each
 * call, so new rows or another unit need no message; of the recording, only its pyramid is held
 * here.
 */
#include "RecordingPlotSource.h"

#include "RecordingFunctions.h"

#include <QComboBox>

RecordingPlotSource::RecordingPlotSource(RecordingFunctions& store, const QComboBox& temperature_unit_selection,
                                         QString name)
    : store_(store)
    , temperature_unit_selection_(temperature_unit_selection)
    , name_(std::move(name))
{
    // A pyramid kept past a clear would still describe rows the store has dropped.
    connect(&store_, &RecordingFunctions::recording_cleared, this, [this] { pyramid_.clear(); });
}

const RecordedRows& RecordingPlotSource::rows() const
{
    return store_.current_recorded_data_list();
}

const std::vector<std::size_t>& RecordingPlotSource::stretch_start_rows() const
{
    return store_.stretch_start_rows();
}

const RowPyramid& RecordingPlotSource::caught_up_pyramid()
{
    pyramid_.catch_up(rows());
    return pyramid_;
}

TemperatureUnit RecordingPlotSource::unit() const
{
    return unit_of_selector_text(temperature_unit_selection_.currentText());
}

std::optional<std::int64_t> RecordingPlotSource::recording_start_us() const
{
    return store_.recording_start_us();
}
