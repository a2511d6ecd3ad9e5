#pragma once

#include "DevicePlatform.h"
#include "FramePacer.h"

#include <QFont>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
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
class RecordingJournal;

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
    // Where paused_label stands: says so while the sensor is away.
    QLabel* link_state_label = nullptr;
    QLineEdit* custom_note_line_edit = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* clear_button = nullptr;
    RecordingFunctions* recording_functions = nullptr;
    bool pause_reading = false;
    bool record_active = false;
    // The display shows the latest reading once a screen frame; tests tick it.
    FramePacer display_frame{[this] { show_latest_reading(); }};

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Clears the reader's run flag without waiting for it: the chooser asks
    // every reader first, so their last reads end together, then closes each.
    void ask_reader_to_stop();
    // Opens the port and starts the reader, or shows why it could not. Kept
    // out of the constructor so the chooser records the window first: while
    // the failure box is open its port already counts as taken.
    void open_port();
    void close_device();
    // Rows recorded since the recording started that no save holds yet.
    bool has_unsaved_rows() const;
    // Asks whether to save or discard a recording with unsaved rows (a
    // save stops the recording first); true when the window may close.
    bool settle_unsaved_recording();

    // The reader lost the link: the window stopped it, closed the port and
    // waits for the sensor to come back. Recording goes on meanwhile.
    bool waiting_for_sensor() const { return waiting_for_sensor_; }
    // Reopens the sensor's port, under port_name (the sensor may come back
    // under another), and reads on; the recording carries on. Only while
    // waiting. False when the port does not open: the window says it is
    // reconnecting and still waits, so the next check can try again.
    bool reconnect(const QString& port_name);

signals:
    void device_closed_signal(const QString& com_port);
    // Each text taken from the reader, once it is shown and offered to the
    // recording; for watchers such as the soak run.
    void measurement_taken_signal(const QString& measurement_text);

public slots:
    // Takes every text its reader has queued, in order.
    void obtained_measurement_signal_received();
    // One measurement text, stamped (Clock::monotonic_us) when the reader took it off the port.
    void update_gui_with_latest_data(const QString& latest_data, std::int64_t arrival_us);
    void update_temperature_display(const QString& temperature_c);
    void pause_button_pressed();
    void record_button_pressed();
    void clear_recorded_data();
    void save_data_to_excel();
    void link_lost_signal_received();

private:
    void find_form_widgets();
    void widen_display();
    void set_up_graph();
    void show_title();
    void make_link_state_label();
    void start_reader();
    void show_open_failure(const QString& reason);
    void show_link_state(const QString& text);
    void stop_reader();
    bool save_recording();
    void start_journal();
    void write_to_journal(const std::function<void(RecordingJournal&)>& write);
    void drop_journal();
    void warn_memory_only(const QString& reason);

    std::size_t saved_rows_ = 0;  // of the current recording, by the last save that succeeded
    std::unique_ptr<RecordingJournal> journal_;
    bool warned_memory_only_ = false;

    bool waiting_for_sensor_ = false;
    QFont display_form_font_;  // the display's own font, before any shrinking to fit
    void show_latest_reading();
    void show_and_record(const QString& text, std::int64_t arrival_us, const QString& interval_text);

    // The latest reading not yet shown, and the unit chosen when it came.
    QString latest_reading_;
    int latest_reading_unit_index_ = 0;
    // The reading the display last showed, in which unit, and as what text.
    QString shown_reading_;
    int shown_reading_unit_index_ = 0;
    QString shown_text_;
};
