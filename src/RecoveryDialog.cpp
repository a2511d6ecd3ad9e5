/*
 * Tells the user about recording journals that could not be read, then offers the readable ones
 * for saving or discarding in a modal dialog with a row for each. A row shows the journal's
 * summary; its recorded rows are read only when Save is pressed. Save and Discard both finish in
 * the row's settle step, which hands the journal to JournalStore, and the dialog closes by itself
 * once each row is settled. The buttons keep references into the dialog's vector of journals, so
 * that vector must not change after construction.
 */
#include "RecoveryDialog.h"

#include "AlarmRecord.h"
#include "DeviceDictionary.h"
#include "ExportRows.h"
#include "JournalError.h"
#include "JournalStore.h"
#include "RecordingSave.h"

#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QString count_text(std::uint64_t count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString gap_text(const JournalGap& gap)
{
    // Without a time before the gap there is no row to place it after. Three rows lost after row
    // 120 read "3 rows lost after row 120", followed by that row's time in brackets.
    const QString where = gap.last_time_before_us
        ? QStringLiteral("after row %1 (%2)").arg(gap.rows_before).arg(local_time_text(*gap.last_time_before_us))
        : QStringLiteral("before the first row");
    if (gap.rows_lost == 0)
        return QStringLiteral("damaged bytes skipped %1").arg(where);
    return QStringLiteral("%1 lost %2").arg(count_text(gap.rows_lost, "row", "rows"), where);
}

QString journal_summary(const JournalSummary& summary)
{
    QStringList parts{QStringLiteral("Serial Number: %1, started %2, %3")
                          .arg(serial_number_text(summary.header.serial_number),
                               local_time_text(summary.header.start_us), count_text(summary.row_count, "row", "rows"))};
    // parts.back() is the first line here and for the last reading below, so both must come before
    // the saved line and the gaps are appended.
    if (const std::optional<QString>& name = summary.header.sensor.name)
        parts.back().prepend(*name + QStringLiteral(" \u2014 "));
    if (summary.last_row)
        parts.back() += QStringLiteral(", last reading %1").arg(summary.last_row->time_text());
    if (summary.saved_count > 0)
        parts << QStringLiteral("saved up to %1, %2 since")
                     .arg(local_time_text(summary.saved_until_us), count_text(summary.unsaved_count(), "row", "rows"));
    for (const JournalGap& gap : summary.gaps)
        parts << gap_text(gap);
    if (summary.write_failure)
        parts << QStringLiteral("writing stopped after the last row: %1").arg(*summary.write_failure);
    return parts.join(QStringLiteral("\n"));
}

// Blocks until the notice is dismissed. An empty moved_to means the journal was not moved, so its
// line says that it stays in place.
void tell_about_unreadable(QWidget* parent, const std::vector<UnreadableJournal>& unreadable)
{
    QStringList lines;
    for (const UnreadableJournal& journal : unreadable) {
        const QString where = journal.moved_to.isEmpty() ? QStringLiteral("it stays where it is")
                                                         : QStringLiteral("moved to %1").arg(journal.moved_to);
        lines << QStringLiteral("%1: %2 (%3)").arg(journal.path, where, journal.reason);
    }
    QMessageBox notice(QMessageBox::Warning, QStringLiteral("Unreadable Recording Journals"),
                       QStringLiteral("These recording journals could not be read and were not deleted:"),
                       QMessageBox::Ok, parent);
    notice.setTextFormat(Qt::PlainText);
    notice.setInformativeText(lines.join(QLatin1Char('\n')));
    notice.exec();
}

// The list scrolls once it would make the dialog taller than the screen.
QScrollArea* scrolling(QWidget* list, QWidget* dialog)
{
    auto* area = new QScrollArea(dialog);
    area->setObjectName(QStringLiteral("journal_list"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    // The area takes ownership of the list, which was made without a parent. The list needs its
    // layout and rows by now, because the sizes below come from its size hint.
    area->setWidget(list);
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    // On a screen with 1080 usable pixels, room is 810: a list 300 high gets a minimum of 300, and
    // one 2000 high gets 810 and scrolls. There is no horizontal scroll bar, so the minimum width
    // includes the vertical one.
    const int room = screen->availableGeometry().height() * 3 / 4;  // the rest: title, text, button
    area->setMinimumWidth(list->sizeHint().width() + area->verticalScrollBar()->sizeHint().width());
    area->setMinimumHeight(std::min(list->sizeHint().height(), room));
    return area;
}

// Keeps only a reference to the clock, which must outlive the dialog. Leaving through Later
// settles nothing more; rows settled before that stay settled.
class RecoveryDialog : public QDialog {
public:
    RecoveryDialog(QWidget* parent, std::vector<OrphanedJournal> journals, OsKind os, const Clock& clock)
        : QDialog(parent)
        , journals_(std::move(journals))
        , os_(os)
        , clock_(clock)
    {
        setWindowTitle(QStringLiteral("Unsaved Recordings"));
        auto* layout = new QVBoxLayout(this);
        auto* intro = new QLabel(QStringLiteral("These recordings were not saved when Caldrix last ended."), this);
        intro->setTextFormat(Qt::PlainText);
        layout->addWidget(intro);
        auto* list = new QWidget;
        auto* grid = new QGridLayout(list);
        grid->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < journals_.size(); ++i)
            add_row(list, grid, static_cast<int>(i));
        layout->addWidget(scrolling(list, this));
        auto* later = new QPushButton(QStringLiteral("Later"), this);
        later->setObjectName(QStringLiteral("later_button"));
        connect(later, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(later, 0, Qt::AlignRight);
    }

private:
    void add_row(QWidget* list, QGridLayout* grid, int row)
    {
        // A reference into journals_, kept by the button handlers long after this method returns.
        // Resizing the vector would leave it dangling.
        OrphanedJournal& journal = journals_[static_cast<std::size_t>(row)];
        auto* summary = new QLabel(journal_summary(journal.summary), list);
        summary->setTextFormat(Qt::PlainText);  // the serial number and name are data
        summary->setObjectName(QStringLiteral("journal_summary_%1").arg(row));
        auto* save = new QPushButton(QStringLiteral("Save\u2026"), list);
        save->setObjectName(QStringLiteral("save_button_%1").arg(row));
        auto* discard = new QPushButton(QStringLiteral("Discard"), list);
        discard->setObjectName(QStringLiteral("discard_button_%1").arg(row));
        grid->addWidget(summary, row, 0);
        grid->addWidget(save, row, 1, Qt::AlignTop);
        grid->addWidget(discard, row, 2, Qt::AlignTop);
        // Captures the widgets as pointer copies, since it runs after add_row has returned. The
        // journal is settled first because the result decides the text: when one is returned, the
        // row also names where the journal is kept. Disabling both buttons lets a row be settled,
        // and counted, only once.
        const auto settle = [this, save, discard, summary, &journal](const QString& outcome) {
            const std::optional<UnreadableJournal> kept = JournalStore::settle(journal);
            save->setEnabled(false);
            discard->setEnabled(false);
            QString text = summary->text() + QStringLiteral("\n") + outcome;
            if (kept)
                text += QStringLiteral(", its journal kept as %1")
                            .arg(kept->moved_to.isEmpty() ? kept->path : kept->moved_to);
            summary->setText(text);
            // With three rows, the third settled one closes the dialog, in whatever order they
            // were handled.
            if (++settled_ == journals_.size())
                accept();
        };
        // The row is settled only when the save dialog returns true. After a read error or a save
        // that returns false, the journal is left unsettled and both buttons still work, so the
        // user can try again or discard.
        connect(save, &QPushButton::clicked, this, [this, &journal, settle] {
            JournalRecording recording;
            try {
                recording = JournalStore::read_recording(journal);
            } catch (const journal_error& error) {
                QMessageBox failure(QMessageBox::Warning, QStringLiteral("Recording Not Saved"),
                                    QString::fromStdString(error.what()), QMessageBox::Ok, this);
                failure.setTextFormat(Qt::PlainText);
                failure.exec();
                return;
            }
            const JournalHeader& header = journal.summary.header;
            const ExportRows<std::vector<RecordedRow>> export_rows(recording.rows, QStringLiteral("Celcius"));
            const EventRows event_rows(recording.alarms, TemperatureUnit::Celsius);
            if (save_recording_with_dialog(this, {header.serial_number, journal.summary.note, header.sensor},
                                           export_rows, event_rows, os_, clock_))
                settle(QStringLiteral("Saved"));
        });
        // Settles at once, without a question and without reading the recorded rows.
        connect(discard, &QPushButton::clicked, this, [settle] { settle(QStringLiteral("Discarded")); });
    }

    std::vector<OrphanedJournal> journals_;
    const OsKind os_;
    const Clock& clock_;
    std::size_t settled_ = 0;
};

}  // namespace

// Takes the scan by value so that its readable journals can be moved into the dialog. The early
// return matters: with no rows, nothing would ever be settled and the dialog could not close by
// itself.
void offer_orphaned_recordings(QWidget* parent, OrphanScan scan, OsKind os, const Clock& clock)
{
    if (!scan.unreadable.empty())
        tell_about_unreadable(parent, scan.unreadable);
    if (scan.readable.empty())
        return;
    RecoveryDialog dialog(parent, std::move(scan.readable), os, clock);
    dialog.exec();
}
