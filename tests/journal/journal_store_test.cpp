#include "JournalError.h"
#include "JournalFile.h"
#include "JournalStore.h"
#include "RecordingJournal.h"
#include "WaitUntil.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

constexpr std::int64_t start_us = 1'615'000'000'000'000;

RecordedRow row(int n)
{
    const std::int64_t time_us = start_us + n * 100'000;
    return RecordedRow(time_us, seconds_between_us(start_us, time_us), 20.0 + n / 8.0);
}

JournalHeader header()
{
    return JournalHeader{start_us, QStringLiteral("S1"), QStringLiteral("/dev/ttyACM0"), {}};
}

QStringList files_in(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class JournalStoreTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    QString folder = temporary.filePath(QStringLiteral("recordings"));
};

TEST_F(JournalStoreTest, ARunningJournalIsNeverTouchedAndIsFoundOnceItsProgramIsGone)
{
    JournalStore store(folder);
    auto journal = store.start(header(), QStringLiteral("first note"));
    for (int n = 1; n <= 3; ++n)
        journal->append(row(n));
    journal->set_note(QStringLiteral("latest note"));
    const QString path = journal->path();
    const QByteArray written = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    // Locked by its writer: another scan, as from a second program, leaves it be.
    const OrphanScan while_running = JournalStore(folder).find_orphans();
    EXPECT_TRUE(while_running.readable.empty());
    EXPECT_TRUE(while_running.unreadable.empty());
    EXPECT_EQ(files_in(folder), QStringList{QFileInfo(path).fileName()});

    journal.reset();  // the window went without settling its recording: kept
    OrphanScan scan = JournalStore(folder).find_orphans();
    ASSERT_EQ(scan.readable.size(), 1u);
    const JournalSummary& summary = scan.readable[0].summary;
    EXPECT_EQ(summary.header.serial_number, QStringLiteral("S1"));
    EXPECT_EQ(summary.note, QStringLiteral("latest note"));
    EXPECT_EQ(summary.row_count, 3u);
    EXPECT_EQ(summary.last_row->time_us(), row(3).time_us());
    EXPECT_FALSE(summary.torn_tail);
    const std::vector<RecordedRow> rows = JournalStore::read_recording(scan.readable[0]).rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].time_us(), row(3).time_us());
    EXPECT_EQ(rows[2].celsius(), row(3).celsius());

    // Held while it is offered: a second scan does not offer it too.
    EXPECT_TRUE(JournalStore(folder).find_orphans().readable.empty());
    EXPECT_FALSE(JournalStore::settle(scan.readable[0]));
    EXPECT_TRUE(files_in(folder).isEmpty());
}

// Orphans come oldest first; journals with nothing unsaved (no row, or
// every row saved) go without a word; a save's mark tells what came since.
TEST_F(JournalStoreTest, OnlyJournalsWithUnsavedRowsAreOfferedOldestFirst)
{
    JournalStore store(folder);
    auto removed = store.start(header(), QString());
    removed->append(row(1));
    removed->remove();
    JournalHeader later = header();
    later.start_us += 10'000'000;
    store.start(later, QString())->append(row(1));
    {
        auto saved_then_more = store.start(header(), QString());
        for (int n = 1; n <= 5; ++n)
            saved_then_more->append(row(n));
        saved_then_more->mark_saved(3, row(3).time_us());
    }
    store.start(header(), QString());  // no row
    {
        auto all_saved = store.start(header(), QString());
        all_saved->append(row(1));
        all_saved->mark_saved(1, row(1).time_us());
    }
    EXPECT_EQ(files_in(folder).size(), 4);

    const OrphanScan scan = store.find_orphans();
    ASSERT_EQ(scan.readable.size(), 2u);
    EXPECT_EQ(scan.readable[0].summary.header.start_us, start_us);
    EXPECT_EQ(scan.readable[0].summary.saved_count, 3u);
    EXPECT_EQ(scan.readable[0].summary.saved_until_us, row(3).time_us());
    EXPECT_EQ(scan.readable[0].summary.unsaved_count(), 2u);
    EXPECT_EQ(scan.readable[1].summary.header.start_us, later.start_us);
    EXPECT_EQ(files_in(folder).size(), 2);
}

// A journal is made under a temporary name and locked before it has its
// own, so a scan never sees it half made; one left so by a program that
// ended meanwhile is removed, one still being made (locked, or made a
// moment ago) is left alone.
TEST_F(JournalStoreTest, AJournalIsMadeUnderATemporaryNameAndNeverReplacesOne)
{
    JournalStore store(folder);
    auto journal = store.start(header(), QString());
    journal->append(row(1));
    const QString path = journal->path();
    journal.reset();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".journal")));
    EXPECT_EQ(files_in(folder), QStringList{QFileInfo(path).fileName()});
    EXPECT_THROW(JournalFile::create(path, QByteArrayLiteral("x")), journal_error);
    EXPECT_EQ(files_in(folder), QStringList{QFileInfo(path).fileName()});

    const QString left_half_made = QDir(folder).filePath(QStringLiteral("recording-1-2-3.journal.new"));
    QFile left(left_half_made);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    ASSERT_TRUE(left.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    left.close();
    const QString just_made = QDir(folder).filePath(QStringLiteral("recording-4-5-6.journal.new"));
    QFile(just_made).open(QIODevice::WriteOnly);  // not yet locked by its maker
    const auto being_made =
        JournalFile::create(JournalFile::temporary_path(QDir(folder).filePath(QStringLiteral("b.journal"))), "x");
    QFile being_made_file(being_made->path());  // an old one, but still locked
    ASSERT_TRUE(being_made_file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        being_made_file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    being_made_file.close();
    const OrphanScan scan = store.find_orphans();
    EXPECT_EQ(scan.readable.size(), 1u);
    EXPECT_TRUE(scan.unreadable.empty());
    EXPECT_FALSE(QFile::exists(left_half_made));
    EXPECT_TRUE(QFile::exists(just_made));
    EXPECT_TRUE(QFile::exists(being_made->path()));
}

// Damage inside a journal: what can be read is offered, and settling it
// keeps the journal aside under a name instead of deleting it.
TEST_F(JournalStoreTest, AJournalNotReadWholeIsKeptAsideWhenSettled)
{
    JournalStore store(folder);
    QString path;
    {
        auto journal = store.start(header(), QString());
        for (int n = 1; n <= 3; ++n)
            journal->append(row(n));
        path = journal->path();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const int second_row = bytes.size() - 2 * row_record(start_us, 1, row(2)).size();
    bytes[second_row + 3] = static_cast<char>(bytes[second_row + 3] ^ 0x10);
    file.seek(0);
    file.write(bytes);
    file.close();

    OrphanScan scan = store.find_orphans();
    ASSERT_EQ(scan.readable.size(), 1u);
    EXPECT_EQ(scan.readable[0].summary.row_count, 2u);
    ASSERT_EQ(scan.readable[0].summary.gaps.size(), 1u);
    EXPECT_EQ(scan.readable[0].summary.gaps[0].rows_lost, 1u);
    const std::optional<UnreadableJournal> kept = JournalStore::settle(scan.readable[0]);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->moved_to, path + QStringLiteral(".unreadable"));
    EXPECT_EQ(files_in(folder), QStringList{QFileInfo(kept->moved_to).fileName()});
}

TEST_F(JournalStoreTest, AFileThatIsNoJournalIsMovedAsideByName)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString stray = QDir(folder).filePath(QStringLiteral("recording-1-2-3.journal"));
    QFile file(stray);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("CALDRIX-JOURNAL-1\nH");  // cut short inside its header
    file.close();

    const OrphanScan scan = JournalStore(folder).find_orphans();
    EXPECT_TRUE(scan.readable.empty());
    ASSERT_EQ(scan.unreadable.size(), 1u);
    EXPECT_EQ(scan.unreadable[0].path, stray);
    EXPECT_EQ(scan.unreadable[0].moved_to, stray + QStringLiteral(".unreadable"));
    EXPECT_EQ(files_in(folder), QStringList{QStringLiteral("recording-1-2-3.journal.unreadable")});
    EXPECT_TRUE(JournalStore(folder).find_orphans().unreadable.empty());
}

// A user who upgrades after a crash gets the recording back.
TEST_F(JournalStoreTest, AJournalOfTheFirstReleaseIsOfferedAndItsRowsRead)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("recording-1615000000123456-4242-1.journal"));
    ASSERT_TRUE(QFile::copy(
        qEnvironmentVariable("CALDRIX_SOURCE_DIR") + QStringLiteral("/tests/journal/first_format.journal"), path));

    OrphanScan scan = JournalStore(folder).find_orphans();
    EXPECT_TRUE(scan.unreadable.empty());
    ASSERT_EQ(scan.readable.size(), 1u);
    EXPECT_EQ(scan.readable[0].summary.unsaved_count(), 5u);
    const std::vector<RecordedRow> rows = JournalStore::read_recording(scan.readable[0]).rows;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].celsius(), -40.0);
    EXPECT_FALSE(JournalStore::settle(scan.readable[0]));
    EXPECT_TRUE(files_in(folder).isEmpty());
}

TEST_F(JournalStoreTest, AFolderThatCannotBeMadeIsReportedByName)
{
    QFile in_the_way(temporary.filePath(QStringLiteral("file")));
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    const QString blocked = temporary.filePath(QStringLiteral("file/recordings"));
    JournalStore store(blocked);
    try {
        store.start(header(), QString());
        FAIL() << "started a journal under a file";
    } catch (const journal_error& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(blocked), -1) << error.what();
    }
}

// A write that fails (here past a file size limit, as on a full disk) stops
// the journal; what it holds up to there stays readable.
TEST_F(JournalStoreTest, AFailedWriteStopsTheJournalAndKeepsWhatItHolds)
{
    JournalStore store(folder);
    auto journal = store.start(header(), QString());
    journal->append(row(1));
    const QString path = journal->path();
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size());
        setrlimit(RLIMIT_FSIZE, &limit);
        journal->append(row(2));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous_handler);
    }
    EXPECT_TRUE(journal->failed());
    journal->append(row(3));  // no row more is written, only why
    journal.reset();

    const OrphanScan scan = store.find_orphans();
    ASSERT_EQ(scan.readable.size(), 1u);
    EXPECT_EQ(scan.readable[0].summary.row_count, 1u);
    EXPECT_FALSE(scan.readable[0].summary.torn_tail);
    ASSERT_TRUE(scan.readable[0].summary.write_failure);
    EXPECT_TRUE(scan.readable[0].summary.write_failure->startsWith(QStringLiteral("Could not write ")));
}

// A file whose flushes fail (a FIFO claimed as a journal: fdatasync says
// EINVAL) fails its journal, and a failed flush is never counted as done.
TEST_F(JournalStoreTest, AFailedFlushFailsTheJournal)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = QDir(folder).filePath(QStringLiteral("fifo.journal"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    JournalSyncer syncer;
    RecordingJournal journal(JournalFile::claim(fifo), syncer, start_us);
    journal.append(row(1));
    EXPECT_TRUE(wait_until([&] { return journal.failed(); }));
    EXPECT_EQ(journal.sync_count(), 0);
    EXPECT_TRUE(journal.failure().startsWith(QStringLiteral("Could not flush ") + fifo))
        << journal.failure().toStdString();
}

// Each row reaches the disk within one period of being written. Waits on
// the flush count, with a generous bound, never on time alone.
TEST_F(JournalStoreTest, WrittenJournalsAreFlushed)
{
    JournalStore store(folder);
    auto journal = store.start(header(), QString());
    journal->append(row(1));
    QElapsedTimer waited;
    waited.start();
    while (journal->sync_count() < 1 && waited.elapsed() < 20'000)
        std::this_thread::yield();
    EXPECT_GE(journal->sync_count(), 1);
}

// Busy journals are flushed together, a round a period. One written just
// after a round, while the syncer waits for the next without being told,
// is flushed in that next round all the same.
TEST_F(JournalStoreTest, BusyJournalsAreFlushedRoundAfterRound)
{
    JournalStore store(folder, 50ms);
    JournalHeader later = header();
    later.start_us += 1'000'000;
    const std::unique_ptr<RecordingJournal> journals[] = {store.start(header(), QString()),
                                                          store.start(later, QString())};
    for (int n = 1; n <= 5; ++n) {
        const int before[] = {journals[0]->sync_count(), journals[1]->sync_count()};
        for (const auto& journal : journals)
            journal->append(row(n));
        EXPECT_TRUE(wait_until([&] {
            return journals[0]->sync_count() > before[0] && journals[1]->sync_count() > before[1];
        })) << "round "
            << n;
    }
}

// Before a possible end of the session, rows go to disk at once rather
// than at the end of the period (an hour here).
TEST_F(JournalStoreTest, AFlushNowDoesNotWaitForThePeriod)
{
    JournalStore store(folder, 1h);
    auto journal = store.start(header(), QString());
    QElapsedTimer waited;
    waited.start();
    while (journal->sync_count() < 1 && waited.elapsed() < 20'000)
        std::this_thread::yield();
    journal->append(row(1));
    store.flush_now();
    while (journal->sync_count() < 2 && waited.elapsed() < 20'000)
        std::this_thread::yield();
    EXPECT_EQ(journal->sync_count(), 2);
}

TEST(JournalSyncPacing, FlushesAtOnceUnlessThatIsWithinAPeriodOfTheLast)
{
    const steady_clock::time_point t0{};
    struct Case {
        steady_clock::time_point dirty_since;
        std::optional<steady_clock::time_point> last_sync;
        steady_clock::time_point expected;
    };
    const Case cases[] = {
        {t0 + 5s, std::nullopt, t0 + 5s},     // never flushed: at once
        {t0 + 5s, t0 + 1s, t0 + 5s},          // last flush long ago: at once
        {t0 + 5s, t0 + 4500ms, t0 + 5500ms},  // flushed half a period ago: waits the rest
        {t0 + 5s, t0 + 4s, t0 + 5s},          // exactly a period ago: at once
    };
    for (const Case& c : cases)
        EXPECT_EQ(next_sync(c.dirty_since, c.last_sync, 1s), c.expected);
}

}  // namespace
