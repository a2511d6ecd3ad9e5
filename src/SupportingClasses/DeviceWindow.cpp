/*
 * Joins one sensor's form to its link, reading stream, recording and alarms. Readings pass from
 * the stream to its sinks: the display, the recording, the alarms and, where there is one, the
 * publisher. Button clicks are handed on to these parts, and sensor settings reach them through
 * apply_sensor_settings(). Construction only wires and shows the form; open_port() starts the
 * reader afterwards, and closing the form leads through eventFilter() to close_device().
 */
#include "DeviceWindow.h"

#include "COMportConnection.h"
#include "CalibratedReading.h"
#include "DeviceDictionary.h"
#include "ListenThread.h"
#include "LoadDeviceWindow.h"
#include "MeasurementText.h"
#include "OpenFailure.h"
#include "PublishedAlarms.h"
#include "RecordingFunctions.h"
#include "SensorSettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <qwt_plot.h>

// Members are built in the order the header declares them, and several rely on it. device_window
// must exist before form_widget() searches it, the pause button and note field before the settings
// button is placed between them, and sensor_key_ before the settings are read under it. The
// references at the end bind to parts that are already built.
DeviceWindow::DeviceWindow(QWidget* parent, const QString& port_name, const std::optional<QString>& serial,
                           QApplication* application, const DevicePlatform& machine)
    : QMainWindow(parent)
    , main(parent)
    , app(application)
    , platform(machine)
    , device_window(std::make_unique<LoadDeviceWindow>())
    , graph(form_widget<QwtPlot>("graphWidget"))
    , com_port(port_name)
    , serial_number(serial)
    , begin_recording_button(form_widget<QPushButton>("begin_recording_button"))
    , pause_button(form_widget<QPushButton>("pause_button"))
    , temperature_unit_selection(form_widget<QComboBox>("temperature_unit_selection"))
    , recording_interval_combo(form_widget<QComboBox>("recording_interval_combo"))
    , temperature_display(form_widget<QLabel>("temperature_display"))
    , paused_label(form_widget<QLabel>("paused_label"))
    , custom_note_line_edit(form_widget<QLineEdit>("custom_note_line_edit"))
    , save_button(form_widget<QPushButton>("save_button"))
    , clear_button(form_widget<QPushButton>("clear_button"))
    , sensor_settings_button(make_sensor_settings_button())
    , sensor_key_(sensor_key(com_port, serial_number))
    , sensor_settings_(platform.sensor_settings ? platform.sensor_settings->read(sensor_key_) : SensorSettings{})
    , display_(temperature_display, paused_label, temperature_unit_selection, platform.os_kind)
    , recording_(this, device_window.get(), recording_controls(), platform, serial_number, com_port)
    , alarms_(device_window.get(), display_, temperature_unit_selection, platform)
    , limit_lines_(graph)
    , link_(platform.clock, readings_, platform.collector)
    , plot_(graph, *recording_.recording_functions(), *temperature_unit_selection, platform.settings,
            [this] { recording_.export_csv(); })
    , alarm_zones_(graph, *recording_.recording_functions(), recording_.active())
    , serial_instance(link_.serial_instance)
    , listen_thread(link_.listen_thread)
    , link_state_label(display_.link_state_label())
    , recording_functions(recording_.recording_functions())
    , record_active(recording_.active())
    , display_frame(display_.frame())
{
    // The display shows a reading before the recording takes it.
    readings_.add_sink(display_);
    readings_.add_sink(recording_);
    readings_.add_sink(alarms_);
    // A reading waiting for the display goes with the plot's new rows.
    recording_functions->plot_frame().take_along(&display_frame);
    // Qt calls slots in the order they were connected, so the recording learns of an alarm change
    // before the alarm zones, which work from the same recording.
    connect(&alarms_, &AlarmWatch::alarm_changed_signal, &recording_, &RecordingSession::alarm_changed);
    connect(plot_.menu().menu().addAction(QStringLiteral("Sensor Settings\u2026")), &QAction::triggered, this,
            &DeviceWindow::sensor_settings_button_pressed);
    // The limit lines are drawn in the selected unit, so a change of unit has to redraw them.
    connect(temperature_unit_selection, &QComboBox::currentTextChanged, this, [this] { show_limit_lines(); });
    connect(&alarms_, &AlarmWatch::alarm_changed_signal, &alarm_zones_, &AlarmZones::alarm_changed);
    connect(plot_.menu().clock_time_axis, &QAction::toggled, &alarm_zones_, &AlarmZones::place);
    // An empty serial number counts as none. publishing_ then stays null, which is why its later
    // use is guarded.
    if (platform.publishing && serial_number && !serial_number->isEmpty()) {
        publishing_ = std::make_unique<PublishingSink>(*platform.publishing, platform.clock, *serial_number);
        readings_.add_sink(*publishing_);
        publish_alarms(alarms_, *publishing_);
    }
    // Runs once the sinks are in place, and after publishing_ is made, since the name is passed on
    // only to a publisher that already exists.
    apply_sensor_settings();
    // The form is a window of its own, so its close event reaches this controller only through the
    // filter.
    device_window->installEventFilter(this);
    connect_form_widgets();
    connect(&link_, &SensorLink::measurement_taken_signal, this, &DeviceWindow::measurement_taken_signal);
    connect(&plot_, &DevicePlot::compare_sensors_requested, this, &DeviceWindow::compare_sensors_requested);
    device_window->show();
}

// The link stops its reader before the session drops the store and the form
// goes; the store's plot, the form's child, outlives the display.
DeviceWindow::~DeviceWindow()
{
    // The pacer is part of display_, which is destroyed before the form and its plot. Without this
    // the plot's frame would keep a pointer to a pacer that is gone.
    recording_functions->plot_frame().take_along(nullptr);
}

template <typename Widget> Widget* DeviceWindow::form_widget(const char* name) const
{
    // findChild() matches both object name and type and gives null when nothing fits, so a widget
    // renamed in the form must be renamed in the constructor too.
    return device_window->findChild<Widget*>(QString::fromLatin1(name));
}

RecordingControls DeviceWindow::recording_controls() const
{
    // Filled by position: the four buttons share one type, so swapping two of them would still
    // compile. It is called while recording_ is being constructed and may therefore use only
    // members declared before it.
    return {graph,
            begin_recording_button,
            pause_button,
            save_button,
            clear_button,
            temperature_unit_selection,
            recording_interval_combo,
            custom_note_line_edit};
}

void DeviceWindow::connect_form_widgets()
{
    connect(begin_recording_button, &QPushButton::clicked, this, &DeviceWindow::record_button_pressed);
    connect(pause_button, &QPushButton::clicked, this, &DeviceWindow::pause_button_pressed);
    connect(save_button, &QPushButton::clicked, this, &DeviceWindow::save_data_to_excel);
    connect(clear_button, &QPushButton::clicked, this, &DeviceWindow::clear_recorded_data);
}

QString DeviceWindow::port_title() const
{
    return com_port + QStringLiteral(", Serial Number: ") + serial_number_text(serial_number);
}

void DeviceWindow::show_title()
{
    // A sensor named Oven on COM3 gets a title starting "Oven — COM3, Serial Number: "; without a
    // name the title starts at the port.
    device_window->setWindowTitle(
        sensor_settings_.name ? *sensor_settings_.name + QStringLiteral(" \u2014 ") + port_title() : port_title());
}

// In the free space under the pause button, as wide as it, so it scales with the form.
QPushButton* DeviceWindow::make_sensor_settings_button()
{
    auto* button = new QPushButton(QStringLiteral("Sensor Settings\u2026"), pause_button->parentWidget());
    button->setObjectName(QStringLiteral("sensor_settings_button"));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 below. With a pause
    // button at y 100 and 30 high, bottom is 129; a note field at 210 gives a gap of 81 / 8 = 10,
    // a top of 140 and a height of 60, leaving ten free rows on either side. Both positions must
    // be relative to the same parent.
    const int gap = (custom_note_line_edit->y() - pause_button->geometry().bottom()) / 8;
    const int top = pause_button->geometry().bottom() + 1 + gap;
    button->setGeometry(pause_button->x(), top, pause_button->width(), custom_note_line_edit->y() - gap - top);
    connect(button, &QPushButton::clicked, this, &DeviceWindow::sensor_settings_button_pressed);
    return button;
}

// The one path from sensor_settings_ to the parts that use them. It runs at construction, after an
// accepted dialog and after a reconnect, so each step has to replace the earlier value and not add
// to it.
void DeviceWindow::apply_sensor_settings()
{
    const Calibration calibration = Calibration::of(sensor_settings_);
    // The lambda holds its own copy of the calibration because it is used long after this call.
    // Passing {} otherwise drops a correction left from earlier settings.
    if (calibration.corrects())
        readings_.correct_with(
            [calibration](const QString& text) { return calibrated_measurement_text(text, calibration); });
    else
        readings_.correct_with({});
    display_.show_calibrated(calibration.corrects());
    recording_.set_sensor({sensor_settings_.name, calibration.offset_c});
    show_title();
    if (publishing_)
        publishing_->set_name(sensor_settings_.name.value_or(QString()));
    // Alarms need some name to show, so an unnamed sensor goes by its port and serial number.
    alarms_.set_sensor(sensor_settings_.name.value_or(port_title()), AlarmLimits::of(sensor_settings_));
    show_limit_lines();
}

void DeviceWindow::show_limit_lines()
{
    limit_lines_.show(AlarmLimits::of(sensor_settings_),
                      unit_of_selector_text(temperature_unit_selection->currentText()));
}

void DeviceWindow::sensor_settings_button_pressed()
{
    SensorSettingsDialog dialog(sensor_key_, sensor_settings_,
                                unit_of_selector_text(temperature_unit_selection->currentText()), device_window.get());
    if (dialog.exec() != QDialog::Accepted)
        return;
    sensor_settings_ = dialog.settings();
    // Applied before the write, so the new settings hold in this window even if the file cannot be
    // written.
    apply_sensor_settings();
    // Without a settings store the change lasts only as long as this window, and no warning is
    // shown.
    if (platform.sensor_settings && !platform.sensor_settings->write(sensor_key_, sensor_settings_))
        QMessageBox::warning(device_window.get(), QStringLiteral("Sensor Settings"),
                             QStringLiteral("The settings apply to this window but could not be kept for the next "
                                            "start: the settings file could not be written."));
}

void DeviceWindow::open_port()
{
    // A failed open returns before the connect below, as there is then no new reader to connect.
    try {
        link_.open(com_port);
    } catch (const serial_exception& error) {
        show_open_failure(error.reason());
        return;
    }
    connect_reader_to_close();
}

void DeviceWindow::connect_reader_to_close()
{
    // The connection belongs to the reader that link_ holds at this moment, so it must be made
    // after each successful open or reconnect.
    connect(this, &DeviceWindow::device_closed_signal, link_.listen_thread.get(),
            &ListenThread::close_thread_signal_received);
}

void DeviceWindow::link_lost_signal_received()
{
    link_.link_lost_signal_received();
}

bool DeviceWindow::reconnect(const QString& port_name)
{
    if (!waiting_for_sensor())
        return false;
    // A reader started without a descriptor for its wake-up would end the program.
    if (!has_descriptor_room(platform.descriptor_use(), descriptors_per_reader)) {
        display_.show_link_state(QStringLiteral("Reconnecting\u2026 (too many open files)"));
        return false;
    }
    // com_port changes only after the link has opened, so a failed attempt leaves the old name in
    // place.
    if (!link_.reconnect(port_name))
        return false;
    connect_reader_to_close();
    com_port = port_name;
    // The title contains the port, so a sensor that left as COM3 and returns as COM5 needs it
    // refreshed, as does the alarm name of an unnamed sensor. sensor_key_ is const and stays as it
    // was at construction.
    apply_sensor_settings();
    // A pause outlives the lost link, so the display is told of it again.
    display_.show_paused(pause_reading);
    return true;
}

// The window says so itself (its link told its sinks), and the chooser's
// checks retry the port as for a sensor that went away.
void DeviceWindow::show_open_failure(const QString& reason)
{
    QMessageBox failure;
    failure.setTextFormat(Qt::PlainText);
    failure.setText(QStringLiteral("Could Not Find Device on COM Port"));
    failure.setInformativeText(open_failure_details(com_port, reason, platform.os_kind));
    // exec() runs its own event loop, so other windows and timers go on working while the box is
    // open.
    failure.exec();
}

void DeviceWindow::obtained_measurement_signal_received()
{
    link_.obtained_measurement_signal_received();
}

void DeviceWindow::update_gui_with_latest_data(const QString& latest_data, std::int64_t arrival_us)
{
    readings_.deliver(latest_data, arrival_us);
}

void DeviceWindow::update_temperature_display(const QString& temperature_c)
{
    display_.update_temperature_display(temperature_c);
}

void DeviceWindow::pause_button_pressed()
{
    // Pausing does not touch the link, and the reader keeps running. The display and recording are
    // told, and the unit and interval stay locked until Continue.
    pause_reading = !pause_reading;
    display_.show_paused(pause_reading);
    recording_.set_paused(pause_reading);
    temperature_unit_selection->setEnabled(!pause_reading);
    recording_interval_combo->setEnabled(!pause_reading);
    pause_button->setText(pause_reading ? QStringLiteral("Continue") : QStringLiteral("Pause Reading"));
}

void DeviceWindow::record_button_pressed()
{
    recording_.start_or_stop();
}

void DeviceWindow::clear_recorded_data()
{
    recording_.clear();
}

void DeviceWindow::save_data_to_excel()
{
    recording_.save();
}

bool DeviceWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == device_window.get() && event->type() == QEvent::Close) {
        // Asked before anything is closed, so a refusal leaves the link and the recording running.
        // ignore() makes Qt keep the form open, and returning true stops the event from reaching
        // the form.
        if (!settle_unsaved_recording()) {
            event->ignore();
            return true;
        }
        // Close events start out accepted, so Qt still hides the form although the event is
        // consumed here.
        close_device();
        return true;
    }
    return false;
}

void DeviceWindow::ask_reader_to_stop()
{
    link_.ask_reader_to_stop();
}

void DeviceWindow::close_device()
{
    // The link closes first so that no reading reaches a recording that is being closed. The
    // signal comes last, when receivers find both already closed.
    link_.close();
    recording_.close();
    emit device_closed_signal(com_port);
}

bool DeviceWindow::has_unsaved_rows() const
{
    return recording_.has_unsaved_rows();
}

bool DeviceWindow::settle_unsaved_recording()
{
    return recording_.settle_unsaved_recording();
}
