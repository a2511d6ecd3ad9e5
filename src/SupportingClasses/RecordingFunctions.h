#pragma once

#include "Platform.h"
#include "PlotThinning.h"
#include "RecordedRow.h"
#include "RecordedRows.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QwtPlot;
class QwtPlotCurve;

// The recording store of one device window: records a reading when more than
// the chosen interval has passed, plots it against the seconds since the
// recording began and thins the plot as it grows. The unit selector and the
// plot belong to the window and must outlive the store's use of them.
class RecordingFunctions : public QObject {
    Q_OBJECT

public:
    // The thinning divides the elapsed time into this many steps; 1.5 times
    // it is the plot size that triggers thinning.
    static constexpr int chunks_of_graph_to_use = 200;

    RecordingFunctions(QObject* parent, const QComboBox* temperature_unit_selection,
        QwtPlot* graph_to_update, const Clock& clock);

    // Ignores readings until start_timer has been called once.
    void save_data_to_list(const QString& celsius_data, const QString& recording_interval_string);
    void start_timer();
    double returnCurrentTimer() const;
    void compressGraphData();
    static PlotPoint compressSelectedPoints(const std::vector<RecordedRow>& data_points_to_compress);

    // A new recording, or a cleared one: the recording and the three plot
    // lists start empty. The curve keeps its points until the next recorded reading.
    void clear_recording();

    const RecordedRows& current_recorded_data_list() const { return m_recording; }
    const std::vector<double>& graph_x_axis_list() const { return m_plot.x; }
    const std::vector<double>& graph_y_axis_list_celsius() const { return m_plot.celsius; }
    const std::vector<double>& graph_y_axis_list_fahrenheit() const { return m_plot.fahrenheit; }
    // The y list the curve shows: the unit of the last recorded reading.
    const std::vector<double>& graph_y_axis_list() const;
    const QString& last_temperature_unit_selection() const { return m_last_temperature_unit_selection; }
    QwtPlotCurve* data_line() const { return m_data_line; }

private:
    void set_left_axis_title(bool fahrenheit);
    void show_plot_lists();

    const QComboBox* m_temperature_unit_selection;
    QwtPlot* m_graph;
    const Clock& m_clock;
    QwtPlotCurve* m_data_line;
    std::optional<std::int64_t> m_latest_recording_start_time_us;
    std::int64_t m_last_measurement_us = 0;
    RecordedRows m_recording;
    PlotLists m_plot;
    bool m_plot_shows_fahrenheit = false;
    QString m_last_temperature_unit_selection = QStringLiteral("Celsius");
};
