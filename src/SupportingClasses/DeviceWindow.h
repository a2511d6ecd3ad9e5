#pragma once

#include "AlarmLimitLines.h"
#include "AlarmWatch.h"
#include "AlarmZones.h"
#include "DevicePlatform.h"
#include "DevicePlot.h"
#include "LiveDisplay.h"
#include "PublishingSink.h"
#include "ReadingStream.h"
#include "RecordingSession.h"
#include "SensorLink.h"
#include "SensorSettings.h"

#include <QMainWindow>
#include <QString>
#include <cstdint>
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

// The controller of one open sensor: it wires its window's form to the
// sensor's link, the reading stream and its sinks (the live display and the
// recording session), and keeps the pause. Others attach further sinks to
// readings().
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
    QPushButton* begin_recording_button;
    QPushButton* pause_button;
    QComboBox* temperature_unit_selection;
    QComboBox* recording_interval_combo;
    QLabel* temperature_display;
    QLabel* paused_label;
    QLineEdit* custom_note_line_edit;
    QPushButton* save_button;
    QPushButton* clear_button;
    QPushButton* sensor_settings_button;

private:
    // The sensor's name, calibration and limits, kept under its key.
    const SensorKey sensor_key_;
    SensorSettings sensor_settings_;
    // The window's rooms, declared before the views of them below.
    ReadingStream readings_;
    LiveDisplay display_;
    RecordingSession recording_;
    AlarmWatch alarms_;
    AlarmLimitLines limit_lines_;
    // When the program publishes and the sensor has a serial number.
    std::unique_ptr<PublishingSink> publishing_;
    SensorLink link_;
    DevicePlot plot_;
    AlarmZones alarm_zones_;

public:
    // Views of the rooms' state under the window's own names.
    const std::unique_ptr<QSerialPort>& serial_instance;
    const std::unique_ptr<ListenThread>& listen_thread;
    // Where paused_label stands: says so while the sensor is away.
    QLabel* const link_state_label;
    RecordingFunctions* const recording_functions;
    const bool& record_active;
    // The display shows the latest reading every second screen frame; tests tick it.
    FramePacer& display_frame;
    bool pause_reading = false;

    // Every reading of this window's sensor, and the link's losses and returns.
    ReadingStream& readings() { return readings_; }
    // The name its sensor settings give the sensor, if any.
    const std::optional<QString>& sensor_name() const { return sensor_settings_.name; }
    // Reading the recording's plot: navigation, menu, clock time.
    DevicePlot& plot() { return plot_; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Clears the reader's run flag without waiting for it: the chooser asks
    // every reader first, so their last reads end together, then closes each.
    void ask_reader_to_stop();
    // Opens the port and starts the reader, or shows why it could not and
    // waits for the port as for a sensor that went away. Kept out of the
    // constructor so the chooser records the window first: while the failure
    // box is open its port already counts as taken.
    void open_port();
    void close_device();
    // Rows recorded since the recording started that no save holds yet.
    bool has_unsaved_rows() const;
    // Asks whether to save or discard a recording with unsaved rows; true
    // when the window may close.
    bool settle_unsaved_recording();

    // The reader lost the link (the window stopped it, closed the port and
    // waits for the sensor to come back; recording goes on meanwhile), or the
    // port never opened.
    bool waiting_for_sensor() const { return link_.waiting_for_sensor(); }
    // Reopens the sensor's port, under port_name (the sensor may come back
    // under another), and reads on; the recording carries on. Only while
    // waiting. False when the port does not open: the window says why and
    // still waits, so the next check can try again.
    bool reconnect(const QString& port_name);

signals:
    void device_closed_signal(const QString& com_port);
    // Each text taken from the reader, once it is shown and offered to the
    // recording; for watchers such as the soak run.
    void measurement_taken_signal(const QString& measurement_text);
    // The plot's menu asked for the window that compares sensors.
    void compare_sensors_requested();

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
    // "Sensor Settings…": the accepted settings are kept and take effect at once.
    void sensor_settings_button_pressed();

private:
    template <typename Widget> Widget* form_widget(const char* name) const;
    RecordingControls recording_controls() const;
    void connect_form_widgets();
    // The title of a sensor without a name: its port and serial number.
    QString port_title() const;
    void show_title();
    QPushButton* make_sensor_settings_button();
    // The name in the title and notifications, the calibration of every
    // reading and the alarm limits, from the sensor's settings.
    void apply_sensor_settings();
    void show_limit_lines();
    void connect_reader_to_close();
    void show_open_failure(const QString& reason);
};
