#pragma once

#include "COMportConnection.h"
#include "ChooserList.h"
#include "DescriptorLimit.h"
#include "DeviceDictionary.h"
#include "FramePacer.h"
#include "Platform.h"
#include "ReadingCollector.h"
#include "ReturningSensors.h"
#include "WindowPlacement.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QApplication;
class QComboBox;
class CompareSensors;
class DesktopNotifier;
class DeviceWindow;
class JournalStore;
class SensorSettingsStore;
class PublishingService;
class QLabel;
class LoadMainWindow;
class QSettings;

// The few things the chooser and its device windows take from the machine.
// The program hands in the real ones; tests hand in fakes.
struct ChooserPlatform {
    const SerialPortFacility& ports;
    const Clock& clock;
    OsKind os_kind;
    std::function<QSize()> available_screen_size;  // of the primary screen's available geometry
    std::function<void(int)> end_program;          // ends the process's event loop with a status
    JournalStore* journals = nullptr;              // where recordings are journaled; none: memory only
    std::function<DescriptorUse()> descriptor_use = current_descriptor_use;
    QSettings* settings = nullptr;                   // what the windows remember between runs; none: nothing
    SensorSettingsStore* sensor_settings = nullptr;  // names, calibrations, limits; none: nothing set or kept
    DesktopNotifier* notifier = nullptr;             // alarms on the desktop; none: only the windows show them
    PublishingService* publishing = nullptr;         // the program's publisher; none: publishing is off
    QString settings_path = {};                      // the settings file that "Publish to MQTT…" edits
};

// Default wiring of ChooserPlatform to the running system.
std::function<QSize()> primary_screen_available_size();
std::function<void(int)> quit_application();

struct ActiveDevice {
    QString com_port;                  // follows its sensor when it comes back under another name
    DeviceWindow* instance = nullptr;  // compared by identity
    std::optional<ScreenLocation> starting_location_on_screen;
    friend bool operator==(const ActiveDevice& a, const ActiveDevice& b);
};

// The chooser: lists the sensors that have no window open, polls for them,
// opens and tracks one device window per sensor and ends the program.
class ChooseDevice : public QMainWindow {
    Q_OBJECT
public:
    ChooseDevice(QApplication* main_app, const ChooserPlatform& platform, QWidget* parent = nullptr);
    ~ChooseDevice() override;

    QApplication* app;
    const ChooserPlatform platform;
    COMportConnection com_port_connection;
    DeviceDictionary connected_devices_dictionary;
    std::vector<ActiveDevice> active_devices_dictionary_list;
    std::unique_ptr<LoadMainWindow> window;
    QComboBox* devices_combo_box;
    DeviceDictionary previous_devices_dictionary;
    std::vector<ActiveDevice> previous_active_devices_dictionary_list;
    QTimer check_devices_timer;
    QPointer<CompareSensors> compare_sensors;  // one at most, gone once closed
    QLabel* publishing_line = nullptr;         // none while publishing is off
    // The publisher's state changes with every reading sent and every
    // acknowledgement, tens of times a second; the line follows it twice a
    // second, so the chooser is not repainted for each.
    static constexpr int publishing_line_pace_ms = 500;
    std::unique_ptr<FramePacer> publishing_line_pace;
    ReadingCollector reading_collector;  // every device window's busy sensor, at the displays' pace

    void position_on_screen();
    std::optional<ScreenLocation> determine_location_of_next_window() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    using QMainWindow::closeEvent;

signals:
    void devices_changed_signal(const DeviceDictionary& found_now, const DeviceDictionary& found_before);

public slots:
    void check_for_device_changes();
    void devices_changed_signal_received(const DeviceDictionary& found_now, const DeviceDictionary& found_before);
    void load_connected_devices_to_combo_box(const DeviceDictionary& found_now, const DeviceDictionary& found_before);
    void device_selected();
    void device_closed_signal_received(const QString& com_port);
    // Asks about each window's unsaved recording in turn, closing the windows
    // as it goes; false when the user cancelled, and the program goes on.
    bool closeEvent();
    // For a signal or the session's end: closes every window without asking;
    // the journals of unsaved recordings stay for the next start.
    void end_keeping_recordings();
    // For the session manager's request to save data, which also comes for
    // a checkpoint and for a logout another program may still cancel: flushes
    // the journals and ends nothing, but the session's quit, should it
    // follow, then ends keeping the recordings instead of asking.
    void session_commits_data();
    void about_menu_button_pressed();
    // Opens "Compare Sensors" over the open windows, or raises the one open.
    void compare_sensors_menu_button_pressed();
    void publish_menu_button_pressed();

private:
    enum class UnsavedRecordings { Ask, KeepJournals };
    bool session_may_end_ = false;
    bool end_program(UnsavedRecordings unsaved);
    // No window opens near the descriptor limit: the box says why instead.
    bool refuse_window_without_descriptors(const DeviceEntry& device);
    QSize chooser_size() const;
    SensorNames sensor_names() const;
    // The found sensors that belong to windows waiting for their sensor,
    // each with the index of its window's record.
    std::vector<std::pair<std::size_t, DeviceEntry>> returning_sensors(const DeviceDictionary& found_now) const;
    void reconnect_waiting_windows(const DeviceDictionary& found_now);
    // Below the list: the broker's state while the program publishes.
    void add_publishing_line();
};

// The About box's text: fifteen lines.
QString about_text();
