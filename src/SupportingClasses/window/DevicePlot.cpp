/*
 * Joins the store's view, the plot's navigation and the context menu. The choice of time axis
 * takes one path: set_clock_time or the user ticks the menu action, and its toggled signal updates
 * the view, the navigation and the settings. Following takes the opposite way, from the navigation
 * to the view.
 */
#include "DevicePlot.h"

#include "RecordingFunctions.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <qwt_plot.h>

namespace {

const QString clock_time_key = QStringLiteral("plot/clock_time_axis");

// Anything but "true" (a missing, damaged or hand-edited file) means seconds since start.
bool remembered_clock_time(const QSettings* settings)
{
    return settings && settings->value(clock_time_key).toString() == QLatin1String("true");
}

}  // namespace

DevicePlot::DevicePlot(QwtPlot* plot, RecordingFunctions& store, const QComboBox& temperature_unit_selection,
                       QSettings* settings, std::function<void()> export_csv)
    : plot_(plot)
    , store_(store)
    , settings_(settings)
    , source_(store, temperature_unit_selection)
    , navigation_(plot)
    , menu_(plot, navigation_)
{
    PlotView& view = store_.plot_view();
    navigation_.add_curve(source_, store_.data_line());
    view.set_rows_shown_handler([this] { navigation_.rows_changed(); });
    connect(&navigation_, &PlotNavigation::following_changed, this,
            [&view](bool following) { view.set_following(following); });
    connect(&store_, &RecordingFunctions::recording_cleared, &navigation_, &PlotNavigation::recordings_cleared);

    connect(menu_.follow_live, &QAction::triggered, &navigation_, &PlotNavigation::follow_live);
    connect(menu_.clock_time_axis, &QAction::toggled, this, [this](bool clock_time) {
        store_.plot_view().set_clock_time(clock_time);
        navigation_.set_clock_time(clock_time);
        if (settings_)
            settings_->setValue(clock_time_key, clock_time);
    });
    connect(menu_.export_csv, &QAction::triggered, this, std::move(export_csv));
    connect(menu_.copy_plot_image, &QAction::triggered, this, &DevicePlot::copy_plot_image);
    connect(menu_.compare_sensors, &QAction::triggered, this, &DevicePlot::compare_sensors_requested);
    // Comes after the toggled connection, so a remembered "true" reaches the view and the
    // navigation. The action starts unchecked, so "false" emits nothing and writes no setting.
    set_clock_time(remembered_clock_time(settings_));
}

void DevicePlot::set_clock_time(bool clock_time)
{
    // setChecked emits toggled only when the state changes, so setting the same axis twice does no
    // work.
    menu_.clock_time_axis->setChecked(clock_time);
}

void DevicePlot::copy_plot_image() const
{
    QGuiApplication::clipboard()->setImage(plot_->grab().toImage());
}
