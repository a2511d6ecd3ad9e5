#pragma once

#include "DevicePlatform.h"
#include "FramePacer.h"

#include <QMainWindow>
#include <QString>
#include <memory>
#include <optional>

class ListenThread;
class LoadDeviceWindow;
class QApplication;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSerialPort;
class QwtPlot;
class RecordingFunctions;
class RowSource;

// The controller of one open sensor: its window, its port and reader, the
// live display, pausing, recording and saving.
class DeviceWindow : public QMainWindow {
    Q_OBJECT
public:
    DeviceWindow(QWidget* parent, const QString& com_port, const std::optional<QString>& serial_number,
                 QApplication* app, const DevicePlatform& platform);
    ~DeviceWindow() override;

    QWidget* main;
    QApplication* app;
    const DevicePlatform platform;
    std::unique_ptr<LoadDeviceWindow> device_window;
    QwtPlot* graph;
    QString com_port;
    std::optional<QString> serial_number;
    std::unique_ptr<QSerialPort> serial_instance;  // declared before the reader, which borrows it
    std::unique_ptr<ListenThread> listen_thread;
    QPushButton* begin_recording_button = nullptr;
    QPushButton* pause_button = nullptr;
    QComboBox* temperature_unit_selection = nullptr;
    QComboBox* recording_interval_combo = nullptr;
    QLabel* temperature_display = nullptr;
    QLabel* paused_label = nullptr;
    QLineEdit* custom_note_line_edit = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* clear_button = nullptr;
    RecordingFunctions* recording_functions = nullptr;
    bool pause_reading = false;
    bool record_active = false;
    // The display shows the latest reading once a screen frame; tests tick it.
    FramePacer display_frame{[this] { show_latest_reading(); }};

    bool eventFilter(QObject* watched, QEvent* event) override;
    void close_device();
    // Throws workbook_error with a reason a user can read.
    void write_to_excel_from_template(const QString& template_path, const RowSource& export_rows,
                                      const QString& save_location, const QString& custom_note);

signals:
    void device_closed_signal(const QString& com_port);

public slots:
    void update_gui_with_latest_data(const QString& latest_data);
    void update_temperature_display(const QString& temperature_c);
    void pause_button_pressed();
    void record_button_pressed();
    void clear_recorded_data();
    void save_data_to_excel();

private:
    void find_form_widgets();
    void set_up_graph();
    void open_port();
    void show_open_failure(const QString& reason);
    void stop_reader();
    void show_latest_reading();

    // The latest reading not yet shown, and the unit chosen when it came.
    QString latest_reading_;
    int latest_reading_unit_index_ = 0;
};
