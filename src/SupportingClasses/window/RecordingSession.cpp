#include "RecordingSession.h"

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
{
    show_recording_widgets(false);
    recording_functions_ =
        new RecordingFunctions(store_parent, controls_.temperature_unit_selection, controls_.graph, platform_.clock);
    recording_functions_->set_row_recorded_handler(
        [this](const RecordedRow& row) { write_to_journal([&](RecordingJournal& journal) { journal.append(row); }); });
    connect(controls_.custom_note_line_edit, &QLineEdit::textChanged, this, [this](const QString& note) {
        write_to_journal([&](RecordingJournal& journal) { journal.set_note(note); });
    });
}

RecordingSession::~RecordingSession()
{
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
    if (active_)
        recording_functions_->save_data_to_list(measurement_text, controls_.recording_interval_combo->currentText(),
                                                arrival_us);
}

void RecordingSession::link_lost()
{
    recording_functions_->link_lost();
}

void RecordingSession::start_or_stop()
{
    active_ = !active_;
    if (active_) {
        show_recording_widgets(true);
        recording_functions_->clear_recording();
        recording_functions_->start_timer();
        saved_rows_ = 0;
        start_journal();
        controls_.pause_button->setEnabled(false);
        controls_.begin_recording_button->setText(QStringLiteral("Stop\nRecording"));
        controls_.pause_button->hide();
    } else {
        controls_.pause_button->setEnabled(true);
        controls_.begin_recording_button->setText(QStringLiteral("Begin\nRecording"));
        controls_.pause_button->show();
    }
}

void RecordingSession::clear()
{
    recording_functions_->clear_recording();
    saved_rows_ = 0;
    drop_journal();
    show_recording_widgets(false);
    if (active_)
        start_or_stop();
}

bool RecordingSession::has_unsaved_rows() const
{
    return recording_functions_->current_recorded_data_list().size() > saved_rows_;
}

bool RecordingSession::settle_unsaved_recording()
{
    if (!has_unsaved_rows())
        return true;
    QMessageBox question(
        QMessageBox::Question, QStringLiteral("Unsaved Recording"),
        QStringLiteral("The recording of %1 has readings that are not saved.").arg(window_->windowTitle()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window_);
    question.setTextFormat(Qt::PlainText);
    question.setInformativeText(QStringLiteral("Save it before the window closes?"));
    question.setDefaultButton(QMessageBox::Save);
    question.setEscapeButton(QMessageBox::Cancel);
    switch (question.exec()) {
    case QMessageBox::Save:
        // Readings that came during the save dialog would be lost with the window.
        if (active_)
            start_or_stop();
        return save();
    case QMessageBox::Discard:
        clear();
        return true;
    default:
        return false;
    }
}

bool RecordingSession::save()
{
    const QString note = controls_.custom_note_line_edit->text();
    const ExportRows rows(recording_functions_->current_recorded_data_list(),
                          controls_.temperature_unit_selection->currentText());
    if (!save_recording_with_dialog(window_, rows, serial_number_, note, platform_.os_kind, platform_.clock))
        return false;
    saved_rows_ = rows.row_count();
    return true;
}

void RecordingSession::export_csv()
{
    export_csv_with_dialog(window_, recording_functions_->current_recorded_data_list(),
                           unit_of_selector_text(controls_.temperature_unit_selection->currentText()), serial_number_,
                           controls_.custom_note_line_edit->text(), platform_.os_kind, platform_.clock);
}

void RecordingSession::close()
{
    if (!has_unsaved_rows())
        drop_journal();
    journal_.reset();
}

void RecordingSession::start_journal()
{
    drop_journal();  // the recording it kept was just replaced
    if (!platform_.journals)
        return;
    try {
        journal_ = platform_.journals->start(
            JournalHeader{*recording_functions_->recording_start_us(), serial_number_, com_port_},
            controls_.custom_note_line_edit->text());
    } catch (const journal_error& error) {
        warn_memory_only(QString::fromStdString(error.what()));
    }
}

void RecordingSession::write_to_journal(const std::function<void(RecordingJournal&)>& write)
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
    warned_memory_only_ = true;
    QMessageBox warning(QMessageBox::Warning, QStringLiteral("Recording Kept in Memory Only"),
                        QStringLiteral("The recording goes on, but it is lost if the program or the computer stops "
                                       "before it is saved."),
                        QMessageBox::Ok, window_);
    warning.setTextFormat(Qt::PlainText);
    warning.setInformativeText(reason);
    warning.exec();
}
