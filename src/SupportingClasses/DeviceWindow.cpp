#include "DeviceWindow.h"

#include "COMportConnection.h"
#include "DeviceDictionary.h"
#include "DisplayFit.h"
#include "ExportRows.h"
#include "FrameCachingCanvas.h"
#include "JournalError.h"
#include "JournalStore.h"
#include "ListenThread.h"
#include "LoadDeviceWindow.h"
#include "MeasurementText.h"
#include "OpenFailure.h"
#include "RecordingFunctions.h"
#include "RecordingJournal.h"
#include "RecordingSave.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>
#include <qwt_plot.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

namespace {

void style_axis(QwtPlot* plot, QwtPlot::Axis axis, const QString& rich_text_title)
{
    QwtScaleWidget* scale = plot->axisWidget(axis);
    QPalette palette = scale->palette();
    palette.setColor(QPalette::WindowText, Qt::black);  // axis line and ticks
    palette.setColor(QPalette::Text, Qt::black);        // tick texts
    scale->setPalette(palette);
    plot->setAxisTitle(axis, QwtText(rich_text_title, QwtText::RichText));
}

}  // namespace

DeviceWindow::DeviceWindow(QWidget* parent, const QString& port_name, const std::optional<QString>& serial,
                           QApplication* application, const DevicePlatform& machine)
    : QMainWindow(parent)
    , main(parent)
    , app(application)
    , platform(machine)
    , device_window(std::make_unique<LoadDeviceWindow>())
    , graph(device_window->findChild<QwtPlot*>(QStringLiteral("graphWidget")))
    , com_port(port_name)
    , serial_number(serial)
{
    set_up_graph();
    show_title();
    device_window->installEventFilter(this);
    find_form_widgets();
    widen_display();
    make_link_state_label();
    graph->hide();
    save_button->hide();
    clear_button->hide();
    recording_functions = new RecordingFunctions(this, temperature_unit_selection, graph, platform.clock);
    recording_functions->set_row_recorded_handler(
        [this](const RecordedRow& row) { write_to_journal([&](RecordingJournal& journal) { journal.append(row); }); });
    connect(custom_note_line_edit, &QLineEdit::textChanged, this, [this](const QString& note) {
        write_to_journal([&](RecordingJournal& journal) { journal.set_note(note); });
    });
    device_window->show();
    pause_reading = false;
    record_active = false;
}

DeviceWindow::~DeviceWindow()
{
    stop_reader();
    // The store draws into the plot, which goes with device_window.
    delete recording_functions;
}

void DeviceWindow::show_title()
{
    device_window->setWindowTitle(com_port + QStringLiteral(", Serial Number: ") + serial_number_text(serial_number));
}

void DeviceWindow::set_up_graph()
{
    graph->setCanvas(new FrameCachingCanvas);
    graph->setCanvasBackground(Qt::white);
    graph->setAutoFillBackground(true);
    QPalette palette = graph->palette();
    palette.setColor(QPalette::Window, Qt::white);
    graph->setPalette(palette);
    style_axis(graph, QwtPlot::xBottom,
               QStringLiteral("<h2 style=\"color:gray;\">Seconds since start of recording</h2>"));
    style_axis(graph, QwtPlot::yLeft, QStringLiteral("<h1 style=\"color:gray;\">\u00b0C</h1>"));
}

void DeviceWindow::find_form_widgets()
{
    begin_recording_button = device_window->findChild<QPushButton*>(QStringLiteral("begin_recording_button"));
    connect(begin_recording_button, &QPushButton::clicked, this, &DeviceWindow::record_button_pressed);
    pause_button = device_window->findChild<QPushButton*>(QStringLiteral("pause_button"));
    connect(pause_button, &QPushButton::clicked, this, &DeviceWindow::pause_button_pressed);
    temperature_unit_selection = device_window->findChild<QComboBox*>(QStringLiteral("temperature_unit_selection"));
    recording_interval_combo = device_window->findChild<QComboBox*>(QStringLiteral("recording_interval_combo"));
    temperature_display = device_window->findChild<QLabel*>(QStringLiteral("temperature_display"));
    // Sensor text is data: never rendered as rich text.
    temperature_display->setTextFormat(Qt::PlainText);
    paused_label = device_window->findChild<QLabel*>(QStringLiteral("paused_label"));
    paused_label->hide();
    custom_note_line_edit = device_window->findChild<QLineEdit*>(QStringLiteral("custom_note_line_edit"));
    save_button = device_window->findChild<QPushButton*>(QStringLiteral("save_button"));
    connect(save_button, &QPushButton::clicked, this, &DeviceWindow::save_data_to_excel);
    clear_button = device_window->findChild<QPushButton*>(QStringLiteral("clear_button"));
    connect(clear_button, &QPushButton::clicked, this, &DeviceWindow::clear_recorded_data);
}

// Spans the display's width at the paused label's height, since its texts
// are longer than "Paused".
void DeviceWindow::make_link_state_label()
{
    link_state_label = new QLabel(paused_label->parentWidget());
    link_state_label->setObjectName(QStringLiteral("link_state_label"));
    link_state_label->setTextFormat(Qt::PlainText);
    link_state_label->setFont(paused_label->font());
    link_state_label->setAlignment(Qt::AlignCenter);
    const QRect paused_place = paused_label->geometry();
    link_state_label->setGeometry(temperature_display->x(), paused_place.y(), temperature_display->width(),
                                  paused_place.height());
    QPalette palette = link_state_label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
    link_state_label->setPalette(palette);
    link_state_label->hide();
}

void DeviceWindow::widen_display()
{
    display_form_font_ = temperature_display->font();
    QWidget* panel = temperature_display->parentWidget();
    const QRect form_geometry = panel->geometry();
    panel->setGeometry(widened_about_centre(form_geometry, display_panel_width));
    temperature_display->resize(display_panel_width, temperature_display->height());
    // The paused label keeps its place on screen.
    paused_label->move(paused_label->pos() + QPoint(form_geometry.x() - panel->x(), 0));
}

void DeviceWindow::open_port()
{
    try {
        serial_instance = COMportConnection::open_connection(com_port);
    } catch (const serial_exception& error) {
        show_open_failure(error.reason());
        return;
    }
    start_reader();
}

void DeviceWindow::start_reader()
{
    listen_thread = std::make_unique<ListenThread>(serial_instance.get(), platform.clock);
    connect(listen_thread.get(), &ListenThread::obtained_measurement_signal, this,
            &DeviceWindow::obtained_measurement_signal_received);
    connect(listen_thread.get(), &ListenThread::link_lost_signal, this, &DeviceWindow::link_lost_signal_received);
    connect(this, &DeviceWindow::device_closed_signal, listen_thread.get(),
            &ListenThread::close_thread_signal_received);
    listen_thread->start();
}

void DeviceWindow::link_lost_signal_received()
{
    // A reader already being stopped (the window is closing) changes nothing.
    if (!listen_thread || !listen_thread->com_port_connected)
        return;
    stop_reader();
    // The texts read before the loss are queued ahead of this signal; any
    // still left in the reader are shown and recorded before it goes.
    obtained_measurement_signal_received();
    display_frame.tick();  // the reading greyed below is the last one read
    COMportConnection::close_connection(*serial_instance);
    listen_thread.reset();
    serial_instance.reset();
    waiting_for_sensor_ = true;
    recording_functions->link_lost();
    show_link_state(QStringLiteral("Sensor disconnected"));
}

bool DeviceWindow::reconnect(const QString& port_name)
{
    if (!waiting_for_sensor_)
        return false;
    try {
        serial_instance = COMportConnection::open_connection(port_name);
    } catch (const serial_exception&) {
        show_link_state(QStringLiteral("Reconnecting\u2026"));
        return false;
    }
    com_port = port_name;
    show_title();
    waiting_for_sensor_ = false;
    link_state_label->hide();
    paused_label->setVisible(pause_reading);
    temperature_display->setText(QString());
    temperature_display->setEnabled(true);
    start_reader();
    return true;
}

// The last reading stays, greyed, so it is never taken for a live one.
void DeviceWindow::show_link_state(const QString& text)
{
    temperature_display->setEnabled(false);
    paused_label->hide();
    link_state_label->setText(text);
    link_state_label->show();
}

void DeviceWindow::show_open_failure(const QString& reason)
{
    if (serial_instance)
        COMportConnection::close_connection(*serial_instance);
    pause_reading = true;
    paused_label->hide();
    temperature_display->setText(QString());
    pause_button->setText(QStringLiteral("Pause Reading"));

    QMessageBox failure;
    failure.setTextFormat(Qt::PlainText);
    failure.setText(QStringLiteral("Could Not Find Device on COM Port"));
    failure.setInformativeText(open_failure_details(com_port, reason, platform.os_kind));
    failure.exec();
}

void DeviceWindow::obtained_measurement_signal_received()
{
    // A notice from a reader that has gone since (its link was lost) brings nothing.
    if (!listen_thread)
        return;
    // The selector cannot change within a batch, so it is read once.
    const QString interval_text = recording_interval_combo->currentText();
    for (const ArrivedMeasurement& measurement : listen_thread->take_measurements()) {
        show_and_record(measurement.text, measurement.arrival_us, interval_text);
        emit measurement_taken_signal(measurement.text);
    }
}

void DeviceWindow::update_gui_with_latest_data(const QString& latest_data, std::int64_t arrival_us)
{
    show_and_record(latest_data, arrival_us, recording_interval_combo->currentText());
}

void DeviceWindow::show_and_record(const QString& text, std::int64_t arrival_us, const QString& interval_text)
{
    update_temperature_display(text);
    if (record_active)
        recording_functions->save_data_to_list(text, interval_text, arrival_us);
}

void DeviceWindow::update_temperature_display(const QString& temperature_c)
{
    latest_reading_ = temperature_c;
    latest_reading_unit_index_ = temperature_unit_selection->currentIndex();
    // Most readings repeat the one shown: they need no frame, unless the
    // display was emptied meanwhile.
    if (latest_reading_ == shown_reading_ && latest_reading_unit_index_ == shown_reading_unit_index_
        && temperature_display->text() == shown_text_)
        return;
    display_frame.request();
}

void DeviceWindow::show_latest_reading()
{
    const FittedDisplayText fitted =
        fit_display_text(temperature_display_text(latest_reading_, latest_reading_unit_index_), display_form_font_,
                         temperature_display->contentsRect().width());
    if (temperature_display->font().pointSize() != fitted.point_size) {
        QFont font = display_form_font_;
        font.setPointSize(fitted.point_size);
        temperature_display->setFont(font);
    }
    temperature_display->setText(fitted.text);
    shown_reading_ = latest_reading_;
    shown_reading_unit_index_ = latest_reading_unit_index_;
    shown_text_ = fitted.text;
}

void DeviceWindow::pause_button_pressed()
{
    pause_reading = !pause_reading;
    paused_label->setVisible(pause_reading && !waiting_for_sensor_);
    begin_recording_button->setEnabled(!pause_reading);
    temperature_unit_selection->setEnabled(!pause_reading);
    recording_interval_combo->setEnabled(!pause_reading);
    pause_button->setText(pause_reading ? QStringLiteral("Continue") : QStringLiteral("Pause Reading"));
}

void DeviceWindow::record_button_pressed()
{
    record_active = !record_active;
    if (record_active) {
        graph->show();
        save_button->show();
        clear_button->show();
        recording_functions->clear_recording();
        recording_functions->start_timer();
        saved_rows_ = 0;
        start_journal();
        pause_button->setEnabled(false);
        begin_recording_button->setText(QStringLiteral("Stop\nRecording"));
        pause_button->hide();
    } else {
        pause_button->setEnabled(true);
        begin_recording_button->setText(QStringLiteral("Begin\nRecording"));
        pause_button->show();
    }
}

void DeviceWindow::clear_recorded_data()
{
    recording_functions->clear_recording();
    saved_rows_ = 0;
    drop_journal();
    graph->hide();
    save_button->hide();
    clear_button->hide();
    if (record_active)
        record_button_pressed();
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
    if (listen_thread)
        listen_thread->com_port_connected = false;
}

void DeviceWindow::stop_reader()
{
    if (!listen_thread)
        return;
    ask_reader_to_stop();
    listen_thread->wait();
}

void DeviceWindow::close_device()
{
    // The port is closed on every system, and only once its reader has
    // finished the read in progress and handed the port back.
    stop_reader();
    if (serial_instance)
        COMportConnection::close_connection(*serial_instance);
    // A recording that was not saved keeps its journal for the next start.
    if (!has_unsaved_rows())
        drop_journal();
    journal_.reset();
    emit device_closed_signal(com_port);
}

bool DeviceWindow::has_unsaved_rows() const
{
    return recording_functions->current_recorded_data_list().size() > saved_rows_;
}

bool DeviceWindow::settle_unsaved_recording()
{
    if (!has_unsaved_rows())
        return true;
    QMessageBox question(
        QMessageBox::Question, QStringLiteral("Unsaved Recording"),
        QStringLiteral("The recording of %1 has readings that are not saved.").arg(device_window->windowTitle()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, device_window.get());
    question.setTextFormat(Qt::PlainText);
    question.setInformativeText(QStringLiteral("Save it before the window closes?"));
    question.setDefaultButton(QMessageBox::Save);
    question.setEscapeButton(QMessageBox::Cancel);
    switch (question.exec()) {
    case QMessageBox::Save:
        // Readings that came during the save dialog would be lost with the window.
        if (record_active)
            record_button_pressed();
        return save_recording();
    case QMessageBox::Discard:
        clear_recorded_data();
        return true;
    default:
        return false;
    }
}

void DeviceWindow::save_data_to_excel()
{
    save_recording();
}

bool DeviceWindow::save_recording()
{
    const QString note = custom_note_line_edit->text();
    const ExportRows rows(recording_functions->current_recorded_data_list(), temperature_unit_selection->currentText(),
                          recording_functions->stretch_start_rows());
    if (!save_recording_with_dialog(device_window.get(), rows, serial_number, note, platform.os_kind, platform.clock))
        return false;
    saved_rows_ = rows.row_count();
    return true;
}

void DeviceWindow::start_journal()
{
    drop_journal();  // the recording it kept was just replaced
    if (!platform.journals)
        return;
    try {
        journal_ =
            platform.journals->start(JournalHeader{*recording_functions->recording_start_us(), serial_number, com_port},
                                     custom_note_line_edit->text());
    } catch (const journal_error& error) {
        warn_memory_only(QString::fromStdString(error.what()));
    }
}

void DeviceWindow::write_to_journal(const std::function<void(RecordingJournal&)>& write)
{
    if (!journal_ || journal_->failed())
        return;
    write(*journal_);
    // The failed journal stays, so closing or clearing still removes it.
    if (journal_->failed())
        QTimer::singleShot(0, this, [this, path = journal_->path()] {
            warn_memory_only(QStringLiteral("Writing %1 failed (the disk may be full).").arg(path));
        });
}

void DeviceWindow::drop_journal()
{
    if (journal_)
        journal_->remove();
    journal_.reset();
}

void DeviceWindow::warn_memory_only(const QString& reason)
{
    if (warned_memory_only_)
        return;
    warned_memory_only_ = true;
    QMessageBox warning(QMessageBox::Warning, QStringLiteral("Recording Kept in Memory Only"),
                        QStringLiteral("The recording goes on, but it is lost if the program or the computer stops "
                                       "before it is saved."),
                        QMessageBox::Ok, device_window.get());
    warning.setTextFormat(Qt::PlainText);
    warning.setInformativeText(reason);
    warning.exec();
}
