#pragma once

#include "EmulatedSensors.h"
#include "ModalAnswerer.h"
#include "Platform.h"
#include "SoakReport.h"
#include "SoakScale.h"
#include "Watchdog.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

class ChooseDevice;
class DeviceWindow;
class QApplication;

// Drives the real chooser and its device windows offscreen as a user at a
// bench would, with emulated sensors behind the port-list seam: windows
// opened and closed, readings watched, recordings started, stopped, cleared
// and saved through the save dialog, sensors unplugged and plugged back
// while their windows read or record, and a shutdown with windows open.
// Everything runs on the GUI thread; waits run its event loop.
class SoakRun {
public:
    SoakRun(QApplication& app, const SoakScale& scale, const QString& save_folder);
    ~SoakRun();
    SoakRun(const SoakRun&) = delete;
    SoakRun& operator=(const SoakRun&) = delete;

    // Ends with the chooser and its windows gone, the sensors unplugged and
    // the soak's own threads stopped, so the caller can count what is left.
    SoakReport run();

private:
    struct Watched;
    enum class RecordingEnd { Restarted, Cleared, Closed, Shutdown };
    enum class Opening { Reads, Fails };

    void visit(int slot, int visit_number);
    void reading_visit(Watched& window);
    void recording_visit(Watched& window);
    // A recording's extent: rows, and the times of its first and last.
    struct RecordingSnapshot {
        std::size_t rows = 0;
        std::int64_t first_time_us = 0;
        std::int64_t last_time_us = 0;
        bool operator!=(const RecordingSnapshot& other) const
        {
            return rows != other.rows || first_time_us != other.first_time_us || last_time_us != other.last_time_us;
        }
    };

    void replug(int slot, bool while_recording, bool same_name, bool picked_when_gone);
    static RecordingSnapshot snapshot(const Watched& watched);
    void check_recording_across_gap(const Watched& watched, const RecordingSnapshot& before_gap);
    void open_gone_sensor(int slot, Watched& old);
    void shut_down();

    std::shared_ptr<Watched> open_window(int slot, Opening opening = Opening::Reads);
    void watch_readings(Watched& watched);
    void wait_for_readings(const Watched& watched);
    void close_window(Watched& window);
    void begin_recording(Watched& window);
    void stop_recording(Watched& window);
    void finish_recording(Watched& window);
    void clear_recording(Watched& window);
    void end_recording(Watched& window, RecordingEnd why);
    void save(Watched& window);
    void switch_unit(Watched& window, int index);

    int list_index_of(const QString& port) const;
    void check_devices();
    void timed(const char* step, const std::function<void()>& action);
    void pump(int milliseconds);
    bool wait_for(const char* step, const std::function<bool()>& condition);
    int between(int low, int high);
    void probe_queue();

    QApplication& app_;
    const SoakScale scale_;
    const QString save_folder_;
    SoakReport report_;
    std::mt19937 random_;
    SystemClock clock_;
    EmulatedSensors sensors_;
    std::vector<int> end_statuses_;
    std::unique_ptr<ChooseDevice> chooser_;
    std::vector<std::shared_ptr<Watched>> slots_;  // the window each sensor has open, or none
    std::vector<std::shared_ptr<Watched>> open_;   // every open window
    ModalAnswerer answerer_;
    Watchdog watchdog_;
    QTimer queue_probe_;
    int next_name_ = 0;
    int recording_visits_ = 0;
};
