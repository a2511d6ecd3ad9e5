#pragma once

#include "PlotSource.h"

#include <QObject>

class QComboBox;
class RecordingFunctions;

// A device window's recording as its plot's navigation reads it, in the
// unit the window's selector shows now. Keeps the recording's RowPyramid
// and drops it when the recording is cleared.
class RecordingPlotSource final : public QObject, public PlotSource {
    Q_OBJECT
public:
    // The store and the selector must outlive the source.
    RecordingPlotSource(RecordingFunctions& store, const QComboBox& temperature_unit_selection, QString name = {});

    const RecordedRows& rows() const override;
    const std::vector<std::size_t>& stretch_start_rows() const override;
    const RowPyramid& caught_up_pyramid() override;
    TemperatureUnit unit() const override;
    std::optional<std::int64_t> recording_start_us() const override;
    QString name() const override { return name_; }

private:
    RecordingFunctions& store_;
    const QComboBox& temperature_unit_selection_;
    const QString name_;
    RowPyramid pyramid_;
};
