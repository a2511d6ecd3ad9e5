#include "RecoveryDialog.h"

#include "DeviceDictionary.h"
#include "ExportRows.h"
#include "JournalStore.h"
#include "RecordingSave.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString journal_summary(const JournalContents& contents)
{
    QString text =
        QStringLiteral("Serial Number: %1, started %2, %3 %4")
            .arg(serial_number_text(contents.header.serial_number), local_time_text(contents.header.start_us))
            .arg(contents.rows.size())
            .arg(contents.rows.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    if (!contents.rows.empty())
        text += QStringLiteral(", last reading %1").arg(contents.rows.back().time_text());
    return text;
}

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
        auto* grid = new QGridLayout;
        layout->addLayout(grid);
        for (std::size_t i = 0; i < journals_.size(); ++i)
            add_row(grid, static_cast<int>(i));
        auto* later = new QPushButton(QStringLiteral("Later"), this);
        later->setObjectName(QStringLiteral("later_button"));
        connect(later, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(later, 0, Qt::AlignRight);
    }

private:
    void add_row(QGridLayout* grid, int row)
    {
        auto* summary = new QLabel(journal_summary(journals_[static_cast<std::size_t>(row)].contents), this);
        summary->setTextFormat(Qt::PlainText);  // the serial number is the sensor's text
        summary->setObjectName(QStringLiteral("journal_summary_%1").arg(row));
        auto* save = new QPushButton(QStringLiteral("Save\u2026"), this);
        save->setObjectName(QStringLiteral("save_button_%1").arg(row));
        auto* discard = new QPushButton(QStringLiteral("Discard"), this);
        discard->setObjectName(QStringLiteral("discard_button_%1").arg(row));
        grid->addWidget(summary, row, 0);
        grid->addWidget(save, row, 1);
        grid->addWidget(discard, row, 2);
        const auto settle = [this, save, discard, summary, row](const QString& outcome) {
            JournalStore::discard(journals_[static_cast<std::size_t>(row)]);
            save->setEnabled(false);
            discard->setEnabled(false);
            summary->setText(summary->text() + QStringLiteral(": ") + outcome);
            if (++settled_ == journals_.size())
                accept();
        };
        connect(save, &QPushButton::clicked, this, [this, row, settle] {
            const JournalContents& contents = journals_[static_cast<std::size_t>(row)].contents;
            const ExportRows<std::vector<RecordedRow>> rows(contents.rows, QStringLiteral("Celcius"));
            if (save_recording_with_dialog(this, rows, contents.header.serial_number, contents.note, os_, clock_))
                settle(QStringLiteral("saved"));
        });
        connect(discard, &QPushButton::clicked, this, [settle] { settle(QStringLiteral("discarded")); });
    }

    std::vector<OrphanedJournal> journals_;
    const OsKind os_;
    const Clock& clock_;
    std::size_t settled_ = 0;
};

}  // namespace

void offer_orphaned_recordings(QWidget* parent, const JournalStore& journals, OsKind os, const Clock& clock)
{
    OrphanScan scan = journals.find_orphans();
    if (!scan.unreadable.empty())
        tell_about_unreadable(parent, scan.unreadable);
    if (scan.readable.empty())
        return;
    RecoveryDialog dialog(parent, std::move(scan.readable), os, clock);
    dialog.exec();
}
