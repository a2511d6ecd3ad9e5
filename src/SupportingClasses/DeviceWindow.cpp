#include "DeviceWindow.h"

#include "COMportConnection.h"
#include "DeviceDictionary.h"
#include "ListenThread.h"
#include "LoadDeviceWindow.h"
#include "OpenFailure.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <qwt_plot.h>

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
    , display_(temperature_display, paused_label, temperature_unit_selection, platform.os_kind)
    , recording_(this, device_window.get(), recording_controls(), platform, serial_number, com_port)
    , link_(platform.clock, readings_)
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
    if (platform.publishing && serial_number && !serial_number->isEmpty()) {
        publishing_ = std::make_unique<PublishingSink>(*platform.publishing, platform.clock, *serial_number);
        readings_.add_sink(*publishing_);
    }
    show_title();
    device_window->installEventFilter(this);
    connect_form_widgets();
    connect(&link_, &SensorLink::measurement_taken_signal, this, &DeviceWindow::measurement_taken_signal);
    device_window->show();
}

// The link stops its reader before the session drops the store and the form goes.
DeviceWindow::~DeviceWindow() = default;

template <typename Widget> Widget* DeviceWindow::form_widget(const char* name) const
{
    return device_window->findChild<Widget*>(QString::fromLatin1(name));
}

RecordingControls DeviceWindow::recording_controls() const
{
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

void DeviceWindow::show_title()
{
    device_window->setWindowTitle(com_port + QStringLiteral(", Serial Number: ") + serial_number_text(serial_number));
}

void DeviceWindow::open_port()
{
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
    if (!link_.reconnect(port_name))
        return false;
    connect_reader_to_close();
    com_port = port_name;
    show_title();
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
        if (!settle_unsaved_recording()) {
            event->ignore();
            return true;
        }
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
