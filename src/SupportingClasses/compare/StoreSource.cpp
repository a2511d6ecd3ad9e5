/*
 * Presents a recording store as a plot source. Rows and gaps are passed on by reference, while the
 * pyramid is this object's own and is brought up to date only when a reader asks for it.
 */
#include "StoreSource.h"

#include "RecordingFunctions.h"

StoreSource::StoreSource(const RecordingFunctions& store, QString name, const TemperatureUnit& unit)
    : store_(store)
    , name_(std::move(name))
    , unit_(unit)
{
}

const RecordedRows& StoreSource::rows() const
{
    return store_.current_recorded_data_list();
}

const std::vector<std::size_t>& StoreSource::stretch_start_rows() const
{
    return store_.stretch_start_rows();
}

const RowPyramid& StoreSource::caught_up_pyramid()
{
    pyramid_.catch_up(rows());
    return pyramid_;
}

std::optional<std::int64_t> StoreSource::recording_start_us() const
{
    return store_.recording_start_us();
}
