#pragma once

#include "PlotSource.h"

#include <QString>

class RecordingFunctions;

// A device window's recording as another plot reads it: the store's rows and
// gaps, a pyramid kept beside them, in a unit the reader chooses. The store
// and the unit must outlive the source.
class StoreSource final : public PlotSource {
public:
    StoreSource(const RecordingFunctions& store, QString name, const TemperatureUnit& unit);

    const RecordedRows& rows() const override;
    const std::vector<std::size_t>& stretch_start_rows() const override;
    const RowPyramid& caught_up_pyramid() override;
    TemperatureUnit unit() const override { return unit_; }
    std::optional<std::int64_t> recording_start_us() const override;
    QString name() const override { return name_; }

    // The store dropped its rows: the pyramid starts again.
    void recording_cleared() { pyramid_.clear(); }

private:
    const RecordingFunctions& store_;
    const QString name_;
    const TemperatureUnit& unit_;
    RowPyramid pyramid_;
};
