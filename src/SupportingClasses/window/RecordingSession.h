#pragma once

#include "AlarmEvent.h"
#include "DevicePlatform.h"
#include "ReadingSink.h"
#include "RecordedSensor.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class QwtPlot;
class RecordingFunctions;
class RecordingJournal;
struct RecordingLabels;

// The form's widgets that a recording shows, hides and reads.
struct RecordingControls {
    QwtPlot* graph;
    QPushButton* begin_recording_button;
    QPushButton* pause_button;
    QPushButton* save_button;
    QPushButton* clear_button;
    const QComboBox* temperature_unit_selection;
    const QComboBox* recording_interval_combo;
    QLineEdit* custom_note_line_edit;
};

// One window's recording: starting, stopping and clearing it, its store
// (RecordingFunctions), the alarms that started or ended while it ran, the
// sensor's name and calibration, and its crash-safe journal, how much of it the last save
// holds, the save itself and the question asked before unsaved rows go. It
// cannot start while the window is paused or before its port first opens.
class RecordingSession final : public QObject, public ReadingSink {
    Q_OBJECT
public:
    // The store is made with store_parent as its Qt parent; dialogs open over
    // window. The widgets, the platform's clock and journals, and the window's
    // serial number and port name (which follows the sensor across
    // reconnects) must outlive the session.
    RecordingSession(QObject* store_parent, QWidget* window, const RecordingControls& controls,
                     const DevicePlatform& platform, const std::optional<QString>& serial_number,
                     const QString& com_port);
    // The store draws into the plot, so it goes before the window's form.
    ~RecordingSession() override;

    RecordingFunctions* recording_functions() const { return recording_functions_; }
    const std::vector<RecordedAlarm>& alarms() const { return alarms_; }

    // The sensor's name and calibration now, as saves and the journal record them.
    void set_sensor(const RecordedSensor& sensor);
    // An alarm started or ended: part of the recording while it runs.
    void alarm_changed(const AlarmEvent& event);
    const bool& active() const { return active_; }

    // Starts a new recording, or stops the one running. A stopped recording
    // with unsaved rows is asked about first; it is replaced only once saved
    // or discarded.
    void start_or_stop();
    void set_paused(bool paused);
    // Drops the recording and its journal, and stops it if it runs.
    void clear();
    // True when a workbook was written.
    bool save();
    // The rows recorded so far as CSV, through the save dialog.
    void export_csv();
    // Rows recorded since the recording started that no save holds yet.
    bool has_unsaved_rows() const;
    // Asks whether to save or discard a recording with unsaved rows; true
    // when the window may close. A save asks for its path while the
    // recording runs, and stops it only for the write; a cancelled dialog or
    // a failed write leaves it as it was.
    bool settle_unsaved_recording();
    // The window closes: a recording that was not saved keeps its journal
    // for the next start.
    void close();

    void reading_arrived(const QString& measurement_text, std::int64_t arrival_us) override;
    // The next recorded row starts a new stretch of the plot.
    void link_lost() override;
    void link_back() override;
    void link_not_open(const QString& reason) override;

private:
    enum class UnsavedAnswer { Saved, Discarded, Cancelled };
    // Asks whether to save or discard the unsaved rows before `what`; a save
    // runs at once, stopping a running recording only for its write.
    UnsavedAnswer ask_about_unsaved_rows(const QString& what);
    bool save_stopping_for_the_write();
    // Writes the workbook; the failure's reason, or none when it was written.
    std::optional<QString> write_workbook(const QString& save_location);
    void start();
    RecordingLabels labels() const;
    void show_active(bool active);
    void enable_start();
    void show_recording_widgets(bool shown);
    void start_journal();
    void write_to_journal(const std::function<void(RecordingJournal&)>& write);
    void drop_journal();
    void warn_memory_only(const QString& reason);

    QWidget* window_;
    const RecordingControls controls_;
    const DevicePlatform& platform_;
    const std::optional<QString>& serial_number_;
    const QString& com_port_;
    QString interval_text_;  // the interval selector's
    RecordingFunctions* recording_functions_;
    std::vector<RecordedAlarm> alarms_;  // of the current recording
    RecordedSensor sensor_;
    bool active_ = false;
    bool paused_ = false;
    bool port_never_opened_ = false;
    std::size_t saved_rows_ = 0;  // of the current recording, by the last save that succeeded
    std::unique_ptr<RecordingJournal> journal_;
    bool warned_memory_only_ = false;
};
