/*
 * Runs one window's recording, from start through stop to save, discard or close. While it is
 * active, readings go to the store, whose row handler passes each recorded row on to the journal,
 * and alarms are collected beside them. Stopping keeps rows, alarms and journal, so they can still
 * be saved; starting anew or clearing drops them. The count of saved rows, compared with the
 * store's size, decides whether the user is asked before rows go and whether the journal outlives
 * the session.
 */
#include "RecordingSession.h"

#include "AlarmRecord.h"
#include "ExportRows.h"
#include "JournalError.h"
#include "JournalStore.h"
#include "RecordingFunctions.h"
#include "RecordingJournal.h"
#include "RecordingSave.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <qwt_plot.h>

RecordingSession::RecordingSession(QObject* store_parent, QWidget* window, const RecordingControls& controls,
                                   const DevicePlatform& platform, const std::optional<QString>& serial_number,
                                   const QString& com_port)
    : window_(window)
    , controls_(controls)
    , platform_(platform)
    , serial_number_(serial_number)
    , com_port_(com_port)
    , interval_text_(controls.recording_interval_combo->currentText())
{
    show_recording_widgets(false);
    recording_functions_ =
        new RecordingFunctions(store_parent, controls_.temperature_unit_selection, controls_.graph, platform_.clock);
    // The lambda holds this session, which is sound because the session deletes the store itself.
    recording_functions_->set_row_recorded_handler(
        [this](const RecordedRow& row) { write_to_journal([&](RecordingJournal& journal) { journal.append(row); }); });
    // A stopped recording still has its journal, so a note edited between the stop and the save
    // reaches it too.
    connect(controls_.custom_note_line_edit, &QLineEdit::textChanged, this, [this](const QString& note) {
        write_to_journal([&](RecordingJournal& journal) { journal.set_note(note); });
    });
    // Asked of the selector for every reading, a thousand times a second per
    // busy sensor, the text is kept instead.
    connect(controls_.recording_interval_combo, &QComboBox::currentTextChanged, this,
            [this](const QString& interval) { interval_text_ = interval; });
    // Stopped, the plot would otherwise keep the old unit: no row comes to switch it.
    connect(controls_.temperature_unit_selection, QOverload<int>::of(&QComboBox::currentIndexChanged),
            recording_functions_, &RecordingFunctions::show_unit_chosen);
}

RecordingSession::~RecordingSession()
{
    // The store also has a Qt parent; deleting it here takes it off that parent's list, so it is
    // not deleted twice. The session must go before store_parent, or this pointer would already
    // dangle.
    delete recording_functions_;
}

void RecordingSession::show_recording_widgets(bool shown)
{
    controls_.graph->setVisible(shown);
    controls_.save_button->setVisible(shown);
    controls_.clear_button->setVisible(shown);
}

void RecordingSession::reading_arrived(const QString& measurement_text, std::int64_t arrival_us)
{
    // Readings come in whether or not a recording runs; outside one they are dropped here.
    if (active_)
        recording_functions_->save_data_to_list(measurement_text, interval_text_, arrival_us);
}

void RecordingSession::set_sensor(const RecordedSensor& sensor)
{
    if (sensor == sensor_)
        return;
    // Kept even without a journal: the next journal's header and each save's labels take the
    // sensor from here.
    sensor_ = sensor;
    write_to_journal([&](RecordingJournal& journal) { journal.set_sensor(sensor); });
}

// Counted on the clock the rows' seconds since start come from, at once: the
// alarm follows from the reading that just arrived.
void RecordingSession::alarm_changed(const AlarmEvent& event)
{
    if (!active_)
        return;
    const RecordedAlarm& alarm = alarms_.emplace_back(RecordedAlarm{event, recording_functions_->returnCurrentTimer()});
    write_to_journal([&](RecordingJournal& journal) { journal.append_alarm(alarm); });
}

void RecordingSession::link_lost()
{
    recording_functions_->link_lost();
}

void RecordingSession::link_back()
{
    // Only link_not_open sets this flag. A link that was open and then got lost leaves it alone,
    // so a recording can be started while the sensor is away.
    port_never_opened_ = false;
    enable_start();
}

void RecordingSession::link_not_open(const QString&)
{
    port_never_opened_ = true;
    enable_start();
}

void RecordingSession::set_paused(bool paused)
{
    paused_ = paused;
    enable_start();
}

// Has to run after each change of active_, paused_ or port_never_opened_, since the button's state
// is worked out from all three.
void RecordingSession::enable_start()
{
    // A running recording can always be stopped.
    controls_.begin_recording_button->setEnabled(active_ || (!paused_ && !port_never_opened_));
}

void RecordingSession::start_or_stop()
{
    if (active_) {
        show_active(false);
        return;
    }
    // Cancelled also stands for a save that was dismissed or failed, so in those cases the old
    // rows stay and nothing new starts.
    if (has_unsaved_rows()
        && ask_about_unsaved_rows(QStringLiteral("Save it before a new recording starts?")) == UnsavedAnswer::Cancelled)
        return;
    start();
}

// The order matters: the old rows and alarms go first, start_timer comes before start_journal
// because the journal's header needs the store's start time, and active_ turns true last, so no
// reading is stored before the journal is set up.
void RecordingSession::start()
{
    show_recording_widgets(true);
    recording_functions_->clear_recording();
    alarms_.clear();
    recording_functions_->start_timer();
    saved_rows_ = 0;
    start_journal();
    show_active(true);
}

void RecordingSession::show_active(bool active)
{
    // Changes only the flag and the buttons. Store, timer and journal are untouched, which lets a
    // failed save switch the same recording back on.
    active_ = active;
    controls_.pause_button->setEnabled(!active);
    controls_.pause_button->setVisible(!active);
    controls_.begin_recording_button->setText(active ? QStringLiteral("Stop\nRecording")
                                                     : QStringLiteral("Begin\nRecording"));
    enable_start();
}

void RecordingSession::clear()
{
    recording_functions_->clear_recording();
    alarms_.clear();
    saved_rows_ = 0;
    drop_journal();
    show_recording_widgets(false);
    if (active_)
        show_active(false);
}

bool RecordingSession::has_unsaved_rows() const
{
    // With 150 rows recorded and 120 in the last save, 30 are unsaved. Alarms do not count: a
    // recording with alarms but no rows is dropped without a question.
    return recording_functions_->current_recorded_data_list().size() > saved_rows_;
}

bool RecordingSession::settle_unsaved_recording()
{
    if (!has_unsaved_rows())
        return true;
    return ask_about_unsaved_rows(QStringLiteral("Save it before the window closes?")) != UnsavedAnswer::Cancelled;
}

RecordingSession::UnsavedAnswer RecordingSession::ask_about_unsaved_rows(const QString& what)
{
    QMessageBox question(
        QMessageBox::Question, QStringLiteral("Unsaved Recording"),
        QStringLiteral("The recording of %1 has readings that are not saved.").arg(window_->windowTitle()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window_);
    question.setTextFormat(Qt::PlainText);
    question.setInformativeText(what);
    question.setDefaultButton(QMessageBox::Save);
    // Closing the box with Escape then counts as Cancel and ends in the default branch, which
    // keeps the rows.
    question.setEscapeButton(QMessageBox::Cancel);
    switch (question.exec()) {
    case QMessageBox::Save:
        // A save that did not happen is reported as Cancelled, so the caller neither closes the
        // window nor replaces the rows.
        return save_stopping_for_the_write() ? UnsavedAnswer::Saved : UnsavedAnswer::Cancelled;
    case QMessageBox::Discard:
        clear();
        return UnsavedAnswer::Discarded;
    default:
        return UnsavedAnswer::Cancelled;
    }
}

bool RecordingSession::save_stopping_for_the_write()
{
    // The dialog runs its own event loop, so readings are still recorded while the user picks a
    // path; those rows are part of the write that follows.
    const QString save_location = ask_save_location(platform_.os_kind, platform_.clock);
    if (save_location.isEmpty())
        return false;
    // Rows recorded after those written would go unsaved with what follows
    // (the window closing, a new recording).
    const bool was_active = active_;
    if (was_active)
        show_active(false);
    const std::optional<QString> failure = write_workbook(save_location);
    if (!failure)
        return true;
    // Resumed through show_active, not start, which would clear the rows. It comes before the
    // warning because that box blocks until it is dismissed, and readings arriving meanwhile would
    // be dropped.
    if (was_active)
        show_active(true);
    warn_not_saved(window_, save_location, *failure);
    return false;
}

bool RecordingSession::save()
{
    const QString save_location = ask_save_location(platform_.os_kind, platform_.clock);
    if (save_location.isEmpty())
        return false;
    const std::optional<QString> failure = write_workbook(save_location);
    if (failure)
        warn_not_saved(window_, save_location, *failure);
    return !failure;
}

std::optional<QString> RecordingSession::write_workbook(const QString& save_location)
{
    // Read once, so that the rows and the alarms of one workbook are in the same unit.
    const QString unit_text = controls_.temperature_unit_selection->currentText();
    const ExportRows rows(recording_functions_->current_recorded_data_list(), unit_text,
                          recording_functions_->stretch_start_rows());
    const EventRows events(alarms_, unit_of_selector_text(unit_text));
    const std::optional<QString> failure =
        write_recording(window_, labels(), rows, events, platform_.os_kind, save_location);
    // saved_rows_ stays as it was, so the rows still count as unsaved.
    if (failure)
        return failure;
    saved_rows_ = rows.row_count();
    // Without rows the index below would wrap around. After 500 rows the journal is told 500 and
    // the time of row 499, the last one written.
    if (journal_ && saved_rows_ > 0)  // so a crash from now on offers only the rows since
        journal_->mark_saved(saved_rows_,
                             recording_functions_->current_recorded_data_list()[saved_rows_ - 1].time_us());
    return std::nullopt;
}

void RecordingSession::export_csv()
{
    // An export leaves saved_rows_ alone: the rows still count as unsaved and are asked about
    // until a workbook holds them.
    export_csv_with_dialog(window_, recording_functions_->current_recorded_data_list(), alarms_,
                           unit_of_selector_text(controls_.temperature_unit_selection->currentText()), labels(),
                           platform_.os_kind, platform_.clock);
}

RecordingLabels RecordingSession::labels() const
{
    return {serial_number_, controls_.custom_note_line_edit->text(), sensor_};
}

void RecordingSession::close()
{
    // Saved, discarded and empty recordings need no journal. With unsaved rows only the object is
    // let go below, without remove(), so what it kept stays for the next start.
    if (!has_unsaved_rows())
        drop_journal();
    journal_.reset();
}

void RecordingSession::start_journal()
{
    drop_journal();               // the recording it kept was just replaced
    warned_memory_only_ = false;  // each recording's own loss is told
    if (!platform_.journals)
        return;
    try {
        journal_ = platform_.journals->start(
            JournalHeader{*recording_functions_->recording_start_us(), serial_number_, com_port_, sensor_},
            controls_.custom_note_line_edit->text());
    } catch (const journal_error& error) {
        // drop_journal left journal_ null, so later writes return at once and the recording goes
        // on in memory.
        warn_memory_only(QString::fromStdString(error.what()));
    }
}

void RecordingSession::write_to_journal(const std::function<void(RecordingJournal&)>& write)
{
    // A failed journal takes no further writes, so one failure posts one warning.
    if (!journal_ || journal_->failed())
        return;
    // The warning is posted with a zero timer rather than shown here, because a write can come
    // from the store's row handler and a box would run an event loop in the middle of recording a
    // row. The reason is copied, as the journal may be gone by then, and with this as context
    // nothing is called once the session is destroyed.
    write(*journal_);
    // The failed journal stays, so closing or clearing still removes it.
    if (journal_->failed())
        QTimer::singleShot(0, this, [this, reason = journal_->failure()] { warn_memory_only(reason); });
}

void RecordingSession::drop_journal()
{
    if (journal_)
        journal_->remove();
    journal_.reset();
}

void RecordingSession::warn_memory_only(const QString& reason)
{
    if (warned_memory_only_)
        return;
    // Set before the box opens, since its event loop could otherwise bring a second warning on top
    // of the first.
    warned_memory_only_ = true;
    QMessageBox warning(QMessageBox::Warning, QStringLiteral("Recording Kept in Memory Only"),
                        QStringLiteral("The recording goes on, but it is lost if the program or the computer stops "
                                       "before it is saved."),
                        QMessageBox::Ok, window_);
    warning.setTextFormat(Qt::PlainText);
    warning.setInformativeText(reason);
    warning.exec();
}
