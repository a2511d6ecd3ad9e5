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
        offer_orphaned_recordings(chooser->window.get(), *journals, OsKind::Posix, clock);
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
    const JournalContents& contents = scan.readable[0].contents;
    EXPECT_FALSE(contents.torn_tail);
    ASSERT_GE(contents.rows.size(), printed.size());  // more: recorded, not yet printed when signalled
    for (std::size_t i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(contents.rows[i].time_us(), printed[i].time_us);
        EXPECT_EQ(contents.rows[i].seconds_since_start(), printed[i].seconds_since_start);
        EXPECT_EQ(contents.rows[i].celsius(), printed[i].celsius);
    }
}

TEST_F(RecoveryTest, DiscardRemovesLaterKeepsAndAnUnreadableJournalIsMovedAsideByName)
{
    for (const char* serial : {"OLD-1", "OLD-2"}) {
        auto journal = journals->start(JournalHeader{clock.now_us(), QString::fromLatin1(serial), QStringLiteral("p")},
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
    EXPECT_EQ(left.readable[0].contents.header.serial_number, QStringLiteral("OLD-2"));
    EXPECT_EQ(left.readable[0].contents.note, QStringLiteral("note"));
}

TEST_F(RecoveryTest, WithNoJournalNothingIsShown)
{
    EXPECT_EQ(offer([](QWidget* modal) { modal->close(); }), 0);
}

}  // namespace
