#include "DeviceWindow.h"

#include "COMportConnection.h"
#include "DeviceDictionary.h"
#include "ExportRows.h"
#include "ListenThread.h"
#include "LoadDeviceWindow.h"
#include "MeasurementText.h"
#include "OpenFailure.h"
#include "RecordingFunctions.h"
#include "ResourcePath.h"
#include "TemplateWorkbook.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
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

void tell_about_added_sheets(QWidget* parent, const SaveReport& report)
{
    QStringList sheets;
    for (const std::string& sheet : report.added_sheets)
        sheets << QString::fromStdString(sheet);
    QMessageBox notice(QMessageBox::Information, QStringLiteral("Recording Saved"),
                       QStringLiteral("The recording has more rows than one sheet holds; it continues on the "
                                      "sheets %1.")
                           .arg(sheets.join(QStringLiteral(", "))),
                       QMessageBox::Ok, parent);
    notice.setTextFormat(Qt::PlainText);
    notice.exec();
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
    device_window->setWindowTitle(com_port + QStringLiteral(", Serial Number: ") + serial_number_text(serial_number));
    device_window->installEventFilter(this);
    find_form_widgets();
    graph->hide();
    save_button->hide();
    clear_button->hide();
    recording_functions = new RecordingFunctions(this, temperature_unit_selection, graph, platform.clock);
    device_window->show();
    pause_reading = false;
    record_active = false;
    open_port();
}

DeviceWindow::~DeviceWindow()
{
    stop_reader();
    // The store draws into the plot, which goes with device_window.
    delete recording_functions;
}

void DeviceWindow::set_up_graph()
{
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

void DeviceWindow::open_port()
{
    try {
        serial_instance = COMportConnection::open_connection(com_port);
    } catch (const serial_exception& error) {
        show_open_failure(error.reason());
        return;
    }
    listen_thread = std::make_unique<ListenThread>(serial_instance.get());
    connect(listen_thread.get(), &ListenThread::obtained_measurement_signal, this,
            &DeviceWindow::update_gui_with_latest_data);
    connect(this, &DeviceWindow::device_closed_signal, listen_thread.get(),
            &ListenThread::close_thread_signal_received);
    listen_thread->start();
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

void DeviceWindow::update_gui_with_latest_data(const QString& latest_data)
{
    update_temperature_display(latest_data);
    if (record_active)
        recording_functions->save_data_to_list(latest_data, recording_interval_combo->currentText());
}

void DeviceWindow::update_temperature_display(const QString& temperature_c)
{
    latest_reading_ = temperature_c;
    latest_reading_unit_index_ = temperature_unit_selection->currentIndex();
    display_frame.request();
}

void DeviceWindow::show_latest_reading()
{
    temperature_display->setText(temperature_display_text(latest_reading_, latest_reading_unit_index_));
}

void DeviceWindow::pause_button_pressed()
{
    pause_reading = !pause_reading;
    paused_label->setVisible(pause_reading);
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
    graph->hide();
    save_button->hide();
    clear_button->hide();
    if (record_active)
        record_button_pressed();
}

bool DeviceWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == device_window.get() && event->type() == QEvent::Close) {
        close_device();
        return true;
    }
    return false;
}

void DeviceWindow::stop_reader()
{
    if (!listen_thread)
        return;
    listen_thread->com_port_connected = false;
    listen_thread->wait();
}

void DeviceWindow::close_device()
{
    // The port is closed on every system, and only once its reader has
    // finished the read in progress and handed the port back.
    stop_reader();
    if (serial_instance)
        COMportConnection::close_connection(*serial_instance);
    emit device_closed_signal(com_port);
}

void DeviceWindow::save_data_to_excel()
{
    const QString note = custom_note_line_edit->text();
    const ExportRows rows(recording_functions->current_recorded_data_list(), temperature_unit_selection->currentText());

    const OsKind os = platform.os_kind;
    const std::optional<QString> folder = default_save_folder(os, QDir::homePath(), user_profile_directory());
    if (!folder)
        return;
    const QString start_path = *folder + path_separator(os) + default_file_name(platform.clock.now_us());
    const QString save_location = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save File"), start_path,
                                                               QStringLiteral("Excel (*.xlsx);;All Files (*)"));
    if (save_location.isEmpty())
        return;

    const QString template_path =
        resource_path(QStringLiteral("Assets") + path_separator(os) + QStringLiteral("ExcelTemplate.xlsx"));
    try {
        write_to_excel_from_template(template_path, rows, save_location, note);
    } catch (const workbook_error& error) {
        QMessageBox warning(QMessageBox::Warning, QStringLiteral("Recording Not Saved"),
                            QStringLiteral("The recording could not be saved to %1.").arg(save_location),
                            QMessageBox::Ok, device_window.get());
        warning.setTextFormat(Qt::PlainText);
        warning.setInformativeText(QString::fromStdString(error.what()));
        warning.exec();
    }
}

void DeviceWindow::write_to_excel_from_template(const QString& template_path, const RowSource& export_rows,
                                                const QString& save_location, const QString& custom_note)
{
    TemplateWorkbook workbook = TemplateWorkbook::open(template_path.toStdString());
    workbook.select_sheet("TempData");
    workbook.set_cell("B1", serial_number ? CellValue(serial_number->toStdString()) : CellValue());
    workbook.set_cell("D1", CellValue(custom_note.toStdString()));
    workbook.append_rows(export_rows);
    const SaveReport report = workbook.save(save_location.toStdString());
    if (!report.added_sheets.empty())
        tell_about_added_sheets(device_window.get(), report);
}
