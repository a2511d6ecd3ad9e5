#include "JournalStore.h"
#include "LoadMainWindow.h"
#include "RecordingJournal.h"
#include "RecoveryDialog.h"
#include "SaveFixture.h"
#include "XlsxReader.h"

#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <csignal>
#include <cstring>

namespace {

struct PrintedRow {
    std::int64_t time_us;
    double seconds_since_start;
    double celsius;
};

double from_bits(const QByteArray& hex)
{
    const std::uint64_t pattern = hex.toULongLong(nullptr, 16);
    double value = 0;
    std::memcpy(&value, &pattern, sizeof(value));
    return value;
}

// Recordings left by a program that did not close its windows: killed,
// signalled, or never closed, and what the next start offers of them.
class RecoveryTest : public SaveFixture {
protected:
    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
        SaveFixture::TearDown();
    }

    // Starts Caldrix in a process of its own, recording into this test's
    // journal folder, and waits until it has printed at least count rows.
    void start_child_and_wait_for(std::size_t count)
    {
        child.setProgram(QStringLiteral(CALDRIX_RECORDING_CHILD));
        child.setArguments({journal_folder()});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        ASSERT_TRUE(child.waitForStarted());
        while (printed.size() < count && child.waitForReadyRead(30'000))
            take_printed_rows();
        ASSERT_GE(printed.size(), count);
    }

    void take_printed_rows()
    {
        while (child.canReadLine()) {
            const QList<QByteArray> fields = child.readLine().trimmed().split(' ');
            if (fields.size() == 4 && fields[0] == "row")
                printed.push_back({fields[1].toLongLong(), from_bits(fields[2]), from_bits(fields[3])});
        }
    }

    void end_child_by(int signal_number)
    {
        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), signal_number), 0);
        ASSERT_TRUE(child.waitForFinished(30'000));
        child.setReadChannel(QProcess::StandardOutput);
        take_printed_rows();
    }

    QStringList journal_files() const { return QDir(journal_folder()).entryList(QDir::Files); }

    // Runs the start's offer, answering its windows with answer.
    int offer(const std::function<void(QWidget*)>& answer)
    {
        start_chooser();
        ModalResponder responder(answer);
        offer_orphaned_recordings(chooser->window.get(), journals->find_orphans(), OsKind::Posix, clock);
        return responder.seen;
    }

    static QPushButton* button(QWidget* dialog, const QString& name) { return dialog->findChild<QPushButton*>(name); }

    QProcess child;
    std::vector<PrintedRow> printed;
};

// Killed with SIGKILL while recording: the next start finds the journal and
// saves it; the workbook holds every row printed before the kill (a row is
// printed only after it is journaled), each equal to what was recorded.
TEST_F(RecoveryTest, AKilledRecordingIsFoundAtTheNextStartAndSaved)
{
    start_child_and_wait_for(12);
    end_child_by(SIGKILL);
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_EQ(journal_files().size(), 1);

    const QString target = work.filePath(QStringLiteral("recovered.xlsx"));
    QString summary;
    const int windows = offer([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            answer_file_dialog(dialog, target);
            return;
        }
        summary = modal->findChild<QLabel*>(QStringLiteral("journal_summary_0"))->text();
        button(modal, QStringLiteral("save_button_0"))->click();
    });
    EXPECT_EQ(windows, 2);  // the offer and the save dialog
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Serial Number: CHILD-1, started "))) << summary.toStdString();
    EXPECT_TRUE(journal_files().isEmpty());

    const auto cells = XlsxReader(target.toStdString()).cells("TempData");
    EXPECT_EQ(cells.at("B1").value, CellValue(std::string("CHILD-1")));
    std::size_t saved = 0;
    while (cells.count("A" + std::to_string(3 + saved)))
        ++saved;
    ASSERT_GE(saved, printed.size());  // more: recorded, not yet printed when killed
    // For scripts/kill_and_recover, which sums them over many runs.
    RecordProperty("rows_recorded", static_cast<int>(printed.size()));
    RecordProperty("rows_recovered", static_cast<int>(saved));
    EXPECT_TRUE(summary.contains(QStringLiteral(", %1 rows, ").arg(saved))) << summary.toStdString();
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const std::string row = std::to_string(3 + i);
        EXPECT_EQ(cells.at("A" + row).value, CellValue(local_time_text(printed[i].time_us).toStdString()));
        EXPECT_EQ(cells.at("B" + row).value, CellValue(printed[i].seconds_since_start)) << i;
        EXPECT_EQ(cells.at("C" + row).value, CellValue(printed[i].celsius)) << i;
        EXPECT_EQ(cells.at("D" + row).value, CellValue(std::string("\u00b0C")));
    }
}

// SIGTERM (as from a shutdown) ends the program with status 0, its readers
// joined, and keeps the journal, whole, for the next start.
TEST_F(RecoveryTest, SigtermEndsWithStatusZeroAndKeepsTheJournal)
{
    start_child_and_wait_for(5);
    end_child_by(SIGTERM);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);

    const OrphanScan scan = journals->find_orphans();
    ASSERT_EQ(scan.readable.size(), 1u);
    EXPECT_FALSE(scan.readable[0].summary.torn_tail);
    const std::vector<RecordedRow> rows = JournalStore::read_recording(scan.readable[0]).rows;
    ASSERT_GE(rows.size(), printed.size());  // more: recorded, not yet printed when signalled
    for (std::size_t i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(rows[i].time_us(), printed[i].time_us);
        EXPECT_EQ(rows[i].seconds_since_start(), printed[i].seconds_since_start);
        EXPECT_EQ(rows[i].celsius(), printed[i].celsius);
    }
}

TEST_F(RecoveryTest, DiscardRemovesLaterKeepsAndAnUnreadableJournalIsMovedAsideByName)
{
    for (const char* serial : {"OLD-1", "OLD-2"}) {
        auto journal =
            journals->start(JournalHeader{clock.now_us(), QString::fromLatin1(serial), QStringLiteral("p"), {}},
                            QStringLiteral("note"));
        journal->append(RecordedRow(clock.now_us() + 200'000, 0.2, 21.5));
    }  // kept, as by a program that ended without closing its windows
    const QString garbage = QDir(journal_folder()).filePath(QStringLiteral("recording-0-0-0.journal"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a journal");
    file.close();

    QString unreadable_notice;
    offer([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            unreadable_notice = box->informativeText();
            box->accept();
            return;
        }
        button(modal, QStringLiteral("discard_button_0"))->click();
        button(modal, QStringLiteral("later_button"))->click();
    });
    EXPECT_TRUE(unreadable_notice.contains(garbage)) << unreadable_notice.toStdString();
    EXPECT_TRUE(QFile::exists(garbage + QStringLiteral(".unreadable")));

    const OrphanScan left = journals->find_orphans();
    ASSERT_EQ(left.readable.size(), 1u);
    EXPECT_EQ(left.readable[0].summary.header.serial_number, QStringLiteral("OLD-2"));
    EXPECT_EQ(left.readable[0].summary.note, QStringLiteral("note"));
}

// What the offer says of a recording saved before the crash, of one with a
// damaged row inside and of one whose journal stopped at a failed write;
// the damaged one, discarded, is kept aside under a name.
TEST_F(RecoveryTest, TheOfferSaysWhatWasSavedLostOrNotWritten)
{
    const auto row = [&](int n) { return RecordedRow(clock.now_us() + n * 100'000, n / 10.0, 20.0 + n); };
    const auto start = [&](const char* serial, const RecordedSensor& sensor = {}) {
        return journals->start(JournalHeader{clock.now_us(), QString::fromLatin1(serial), QStringLiteral("p"), sensor},
                               QString());
    };
    {
        auto saved = start("SAVED", {QStringLiteral("Oven <2>"), 0.5});
        for (int n = 1; n <= 5; ++n)
            saved->append(row(n));
        saved->mark_saved(3, row(3).time_us());
    }
    QString damaged_path;
    {
        auto damaged = start("DAMAGED");
        for (int n = 1; n <= 4; ++n)
            damaged->append(row(n));
        damaged_path = damaged->path();
    }
    QFile damaged_file(damaged_path);
    ASSERT_TRUE(damaged_file.open(QIODevice::ReadWrite));
    const int last_two = 2 * row_record(clock.now_us(), 3, row(4)).size();
    ASSERT_TRUE(damaged_file.seek(damaged_file.size() - last_two + 2));
    damaged_file.write("\xff\xff");  // inside the third row
    damaged_file.close();
    QString failed_path;
    {
        auto failed = start("FAILED");
        failed->append(row(1));
        failed_path = failed->path();
    }
    QFile failed_file(failed_path);
    ASSERT_TRUE(failed_file.open(QIODevice::Append));
    failed_file.write(failure_record(QStringLiteral("Could not write x: No space left on device")));
    failed_file.close();

    QStringList summaries;
    offer([&](QWidget* modal) {
        for (int i = 0; i < 3; ++i)
            summaries << modal->findChild<QLabel*>(QStringLiteral("journal_summary_%1").arg(i))->text();
        button(modal, QStringLiteral("discard_button_1"))->click();
        button(modal, QStringLiteral("later_button"))->click();
    });
    ASSERT_EQ(summaries.size(), 3);
    EXPECT_TRUE(summaries[0].startsWith(QStringLiteral("Oven <2> \u2014 Serial Number: SAVED, started ")))
        << summaries[0].toStdString();
    EXPECT_TRUE(summaries[1].startsWith(QStringLiteral("Serial Number: DAMAGED, started ")))
        << summaries[1].toStdString();
    EXPECT_TRUE(
        summaries[0].contains(QStringLiteral("\nsaved up to %1, 2 rows since").arg(local_time_text(row(3).time_us()))))
        << summaries[0].toStdString();
    EXPECT_TRUE(summaries[1].contains(QStringLiteral(", 3 rows, "))
                && summaries[1].contains(
                    QStringLiteral("\n1 row lost after row 2 (%1)").arg(local_time_text(row(2).time_us()))))
        << summaries[1].toStdString();
    EXPECT_TRUE(summaries[2].endsWith(
        QStringLiteral("\nwriting stopped after the last row: Could not write x: No space left on device")))
        << summaries[2].toStdString();
    EXPECT_TRUE(QFile::exists(damaged_path + QStringLiteral(".unreadable")));
    EXPECT_FALSE(QFile::exists(damaged_path));
}

// With more recordings than the screen has room for, the list scrolls and
// the dialog, "Later" included, stays on the screen.
TEST_F(RecoveryTest, ALongListScrollsWithinTheScreen)
{
    for (int i = 0; i < 40; ++i)
        journals
            ->start(JournalHeader{clock.now_us() + i, QStringLiteral("S%1").arg(i), QStringLiteral("p"), {}}, QString())
            ->append(RecordedRow(clock.now_us() + 200'000, 0.2, 21.5));
    offer([&](QWidget* modal) {
        const QRect room = modal->screen()->availableGeometry();
        EXPECT_LE(modal->frameGeometry().height(), room.height());
        const auto* list = modal->findChild<QScrollArea*>(QStringLiteral("journal_list"));
        ASSERT_NE(list, nullptr);
        EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
        QPushButton* later = button(modal, QStringLiteral("later_button"));
        EXPECT_TRUE(later->isVisible());
        EXPECT_TRUE(modal->rect().contains(later->geometry()));
        later->click();
    });
    EXPECT_EQ(journals->find_orphans().readable.size(), 40u);
}

TEST_F(RecoveryTest, WithNoJournalNothingIsShown)
{
    EXPECT_EQ(offer([](QWidget* modal) { modal->close(); }), 0);
}

}  // namespace
