#include "JournalError.h"
#include "JournalStore.h"
#include "RecordingJournal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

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
    return JournalHeader{start_us, QStringLiteral("S1"), QStringLiteral("/dev/ttyACM0")};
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
    const JournalContents& contents = scan.readable[0].contents;
    EXPECT_EQ(contents.header.serial_number, QStringLiteral("S1"));
    EXPECT_EQ(contents.note, QStringLiteral("latest note"));
    ASSERT_EQ(contents.rows.size(), 3u);
    EXPECT_EQ(contents.rows[2].time_us(), row(3).time_us());
    EXPECT_EQ(contents.rows[2].celsius(), row(3).celsius());
    EXPECT_FALSE(contents.torn_tail);

    // Held while it is offered: a second scan does not offer it too.
    EXPECT_TRUE(JournalStore(folder).find_orphans().readable.empty());
    JournalStore::discard(scan.readable[0]);
    EXPECT_TRUE(files_in(folder).isEmpty());
}

TEST_F(JournalStoreTest, RemovedJournalsLeaveNothingAndOrphansComeOldestFirst)
{
    JournalStore store(folder);
    auto removed = store.start(header(), QString());
    removed->append(row(1));
    removed->remove();
    JournalHeader later = header();
    later.start_us += 10'000'000;
    store.start(later, QString());
    store.start(header(), QString());
    EXPECT_EQ(files_in(folder).size(), 2);

    const OrphanScan scan = store.find_orphans();
    ASSERT_EQ(scan.readable.size(), 2u);
    EXPECT_EQ(scan.readable[0].contents.header.start_us, start_us);
    EXPECT_EQ(scan.readable[1].contents.header.start_us, later.start_us);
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
    journal->append(row(3));  // nothing more is written
    journal.reset();

    const OrphanScan scan = store.find_orphans();
    ASSERT_EQ(scan.readable.size(), 1u);
    EXPECT_EQ(scan.readable[0].contents.rows.size(), 1u);
    EXPECT_FALSE(scan.readable[0].contents.torn_tail);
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
