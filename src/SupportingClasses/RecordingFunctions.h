#pragma once

#include "Platform.h"
#include "PlotThinning.h"
#include "PlotView.h"
#include "RecordedRow.h"
#include "RecordedRows.h"
#include "RowCadence.h"
#include "StretchCurve.h"
#include "WallClockOffset.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QwtPlot;

// The recording store of one device window: records a reading when a row is
// due (RowCadence: one each chosen interval on the monotonic clock), plots it
// against the seconds since the recording began and thins the plot as it
// grows; its PlotView draws the plot. The unit selector and the plot belong
// to the window and must outlive the store's use of them.
class RecordingFunctions : public QObject {
    Q_OBJECT

public:
    // The thinning divides the elapsed time into this many steps; 1.5 times
    // it is the plot size that triggers thinning.
    static constexpr int chunks_of_graph_to_use = 200;

    RecordingFunctions(QObject* parent, const QComboBox* temperature_unit_selection, QwtPlot* graph_to_update,
                       const Clock& clock);

    // Ignores readings until start_timer has been called once. A reading
    // counts at its arrival time (Clock::monotonic_us), not at this call; its
    // row's time of day is the wall clock's at that moment.
    void save_data_to_list(const QString& celsius_data, const QString& recording_interval_string,
                           std::int64_t arrival_us);
    void start_timer();
    double returnCurrentTimer() const;
    void compressGraphData();
    static PlotPoint compressSelectedPoints(const std::vector<RecordedRow>& data_points_to_compress);

    // A new recording, or a cleared one: the recording and the three plot
    // lists start empty. The curve keeps its points until the next recorded reading.
    void clear_recording();

    // The plot (its curve and left axis title) in the unit the selector shows
    // now, at the next frame; each recorded row does this too.
    void show_unit_chosen();

    // Told of each row right after it is recorded.
    void set_row_recorded_handler(std::function<void(const RecordedRow&)> handler)
    {
        row_recorded_ = std::move(handler);
    }
    // The wall clock at start_timer.
    std::optional<std::int64_t> recording_start_us() const;
    // The sensor has gone. The recording goes on when it is back; the next
    // reading recorded starts a new stretch of the plot, so no line is drawn
    // across the time without readings. Nothing is recorded for the gap.
    void link_lost();
    // The rows read first after a gap, ascending.
    const std::vector<std::size_t>& stretch_start_rows() const { return stretch_start_rows_; }
    // The frame that puts the recorded readings on the curve; tests tick it.
    FramePacer& plot_frame() { return plot_view_.frame(); }
    PlotView& plot_view() { return plot_view_; }

    const RecordedRows& current_recorded_data_list() const { return recording_; }
    const std::vector<double>& graph_x_axis_list() const { return plot_.x; }
    const std::vector<double>& graph_y_axis_list_celsius() const { return plot_.celsius; }
    const std::vector<double>& graph_y_axis_list_fahrenheit() const { return plot_.fahrenheit; }
    // The y list the curve shows: the unit of the last recorded reading.
    const std::vector<double>& graph_y_axis_list() const;
    const QString& last_temperature_unit_selection() const { return last_temperature_unit_selection_; }
    StretchCurve* data_line() const { return plot_view_.data_line(); }

signals:
    // The recording was emptied, for a new one or by Clear.
    void recording_cleared();

private:
    const QComboBox* temperature_unit_selection_;
    const Clock& clock_;
    WallClockOffset wall_clock_;
    struct Start {
        std::int64_t wall_us;
        std::int64_t monotonic_us;  // which seconds since start count from
    };
    std::optional<Start> latest_recording_start_time_;
    RowCadence cadence_;
    RecordedRows recording_;
    std::vector<std::size_t> stretch_start_rows_;
    bool gap_before_next_row_ = false;
    PlotLists plot_;
    QString last_temperature_unit_selection_ = QStringLiteral("Celsius");
    std::function<void(const RecordedRow&)> row_recorded_;
    PlotView plot_view_;
};
