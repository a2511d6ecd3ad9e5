#include "RecordingFunctions.h"

#include "MeasurementText.h"

#include <QComboBox>
#include <QPointF>
#include <QVector>
#include <cmath>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_text.h>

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

double seconds_between(std::int64_t earlier_us, std::int64_t later_us)
{
    return static_cast<double>(later_us - earlier_us) / 1e6;
}

} // namespace

RecordingFunctions::RecordingFunctions(QObject* parent, const QComboBox* temperature_unit_selection,
    QwtPlot* graph_to_update, const Clock& clock)
    : QObject(parent)
    , m_temperature_unit_selection(temperature_unit_selection)
    , m_graph(graph_to_update)
    , m_clock(clock)
    , m_data_line(new QwtPlotCurve)
{
    m_data_line->setPen(QColor(Qt::blue));
    m_data_line->attach(m_graph);
}

void RecordingFunctions::save_data_to_list(const QString& celsius_data, const QString& recording_interval_string)
{
    const double interval = recording_interval_seconds(recording_interval_string);
    const std::optional<double> celsius = convert_measurement(celsius_data);
    if (!celsius || !m_latest_recording_start_time_us)
        return;
    const double fahrenheit = celsius_to_fahrenheit(*celsius);

    const std::int64_t reading_us = m_clock.now_us();
    const double seconds_since_start = seconds_between(*m_latest_recording_start_time_us, reading_us);
    if (!(seconds_between(m_last_measurement_us, reading_us) > interval))
        return;
    // The reference is read afresh, so a reading exactly one interval after
    // the last recorded one misses.
    m_last_measurement_us = m_clock.now_us();

    if (m_plot.x.size() > chunks_of_graph_to_use * 3 / 2)
        compressGraphData();
    m_plot.append({seconds_since_start, *celsius, fahrenheit});

    const QString unit_text = m_temperature_unit_selection->currentText();
    m_plot_shows_fahrenheit = is_fahrenheit_text(unit_text);
    if (unit_text != m_last_temperature_unit_selection)
        set_left_axis_title(m_plot_shows_fahrenheit);
    m_last_temperature_unit_selection = unit_text;

    show_plot_lists();
    m_recording.emplace_back(reading_us, seconds_since_start, *celsius);
}

void RecordingFunctions::start_timer()
{
    const std::int64_t now_us = m_clock.now_us();
    m_latest_recording_start_time_us = now_us;
    m_last_measurement_us = now_us;
}

double RecordingFunctions::returnCurrentTimer() const
{
    if (!m_latest_recording_start_time_us)
        return 0.0;
    return seconds_between(*m_latest_recording_start_time_us, m_clock.now_us());
}

void RecordingFunctions::compressGraphData()
{
    m_plot = thin_plot_lists(m_recording, returnCurrentTimer() / chunks_of_graph_to_use);
}

PlotPoint RecordingFunctions::compressSelectedPoints(const std::vector<RecordedRow>& data_points_to_compress)
{
    return compress_selected_points(data_points_to_compress);
}

void RecordingFunctions::clear_recording()
{
    m_recording = RecordedRows();
    m_plot = PlotLists();
}

const std::vector<double>& RecordingFunctions::graph_y_axis_list() const
{
    return m_plot_shows_fahrenheit ? m_plot.fahrenheit : m_plot.celsius;
}

void RecordingFunctions::set_left_axis_title(bool fahrenheit)
{
    const QString title = fahrenheit ? QStringLiteral("<h1 style=\"color:gray;\">°F</h1>")
                                     : QStringLiteral("<h1 style=\"color:gray;\">°C</h1>");
    m_graph->setAxisTitle(QwtPlot::yLeft, QwtText(title, QwtText::RichText));
}

// Readings of inf or nan stay in the recording but are left out here, so they
// neither draw nor stretch the autoscaled axes.
void RecordingFunctions::show_plot_lists()
{
    const std::vector<double>& y = graph_y_axis_list();
    QVector<QPointF> points;
    points.reserve(static_cast<int>(m_plot.x.size()));
    for (std::size_t i = 0; i < m_plot.x.size(); ++i) {
        if (std::isfinite(y[i]))
            points.append(QPointF(m_plot.x[i], y[i]));
    }
    m_data_line->setSamples(points);
    m_graph->replot();
}
