// Five recordings at "100ms" journaled at once, as five windows make them:
// CPU per journaled row (on the GUI thread, and in all, with the syncer's
// flushes), bytes per row on disk and flushes per second per recording.
// The peer is appending the same rows to the in-memory recording, timed the
// same way in the same run.
//
// journal_load [seconds] [folder]   (defaults: 20 s, a new folder under /tmp)

#include "JournalStore.h"
#include "RecordedRows.h"
#include "RecordingJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// Sizes each per-recording vector below, and an index from 0 up to it picks the same recording in
// all of them.
constexpr int recordings = 5;
constexpr auto interval = std::chrono::milliseconds(100);

// The clock passed in decides whose time is counted: the thread clock covers the caller alone, the
// process clock all threads together. Seconds are widened to 64 bits before the multiplication, so
// 2 s and 5 ns give 2,000,000,005.
std::int64_t cpu_ns(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Microseconds since the epoch, the unit shared by the header's start time and the rows' arrival
// times.
std::int64_t wall_us()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    // Declared ahead of the store's scope, so the folder outlives the journals written in it; Qt
    // then deletes it with its contents.
    QTemporaryDir temporary(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/journal-bench-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/journal-bench-XXXXXX"));
    const QString folder = temporary.filePath(QStringLiteral("recordings"));

    std::vector<RecordedRows> memory(recordings);
    std::int64_t journal_gui_ns = 0;
    std::int64_t memory_ns = 0;
    std::vector<qint64> opening_bytes(recordings);
    std::vector<int> syncs(recordings);
    std::vector<qint64> file_bytes(recordings);
    std::int64_t rows = 0;
    std::int64_t process_ns = 0;
    {
        // The inner scope ends the journals first and the store after them, as they are declared
        // in the opposite order. Whatever is needed from a live journal has to be copied out
        // before the closing brace.
        JournalStore store(folder);
        std::vector<std::unique_ptr<RecordingJournal>> journals;
        const std::int64_t start_us = wall_us();
        for (int i = 0; i < recordings; ++i) {
            journals.push_back(store.start(
                JournalHeader{start_us, QStringLiteral("BENCH-%1").arg(i), QStringLiteral("/dev/ttyACM%1").arg(i)},
                QStringLiteral("a note of ordinary length")));
            // Size with the header and the note but no rows yet; subtracted later, so that only
            // rows count towards the bytes per row.
            opening_bytes[static_cast<std::size_t>(i)] = QFileInfo(journals.back()->path()).size();
        }
        const std::int64_t process_before = cpu_ns(CLOCK_PROCESS_CPUTIME_ID);
        // Each deadline is the last one plus 100 ms, not the wake-up time plus 100 ms, so a late
        // tick does not push back those after it. A run of 20 s makes 200 ticks, hence 1000 rows
        // over the five recordings.
        auto next = std::chrono::steady_clock::now();
        const auto end = next + std::chrono::seconds(seconds);
        for (int tick = 0; next < end; ++tick) {
            next += interval;
            std::this_thread::sleep_until(next);
            for (int i = 0; i < recordings; ++i) {
                const std::int64_t now = wall_us();
                // The reading climbs by 1/16 degree a tick and starts over after 400 ticks, with
                // each recording one degree above the one before. Tick 16 of recording 2 gives 20
                // + 1 + 2 = 23.0.
                const RecordedRow row(now, seconds_between_us(start_us, now), 20.0 + (tick % 400) / 16.0 + i);
                // Three readings of this thread's clock bracket the two appends, the middle one
                // ending the first and starting the second. Time asleep or spent on other threads
                // stays out of both sums.
                const std::int64_t before_memory = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
                memory[static_cast<std::size_t>(i)].emplace_back(row);
                const std::int64_t before_journal = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
                journals[static_cast<std::size_t>(i)]->append(row);
                const std::int64_t after = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
                memory_ns += before_journal - before_memory;
                journal_gui_ns += after - before_journal;
                ++rows;
            }
        }
        // Taken before the scope closes, so the work of ending the journals is not spread over the
        // rows.
        process_ns = cpu_ns(CLOCK_PROCESS_CPUTIME_ID) - process_before;
        for (int i = 0; i < recordings; ++i) {
            syncs[static_cast<std::size_t>(i)] = journals[static_cast<std::size_t>(i)]->sync_count();
            file_bytes[static_cast<std::size_t>(i)] = QFileInfo(journals[static_cast<std::size_t>(i)]->path()).size();
        }
    }  // journals kept and flushed, syncer joined

    qint64 row_bytes = 0;
    int most_syncs = 0;
    for (int i = 0; i < recordings; ++i) {
        row_bytes += file_bytes[static_cast<std::size_t>(i)] - opening_bytes[static_cast<std::size_t>(i)];
        // The busiest recording is reported rather than an average: 20 flushes in a 20 s run print
        // as 1.00 per second.
        most_syncs = std::max(most_syncs, syncs[static_cast<std::size_t>(i)]);
    }
    // Turns totals into per-row figures: 5,000,000 ns over 1000 rows is 5000 ns, printed as 5.00
    // us.
    const double per_row = 1.0 / static_cast<double>(rows);
    std::printf("folder                          %s\n", qPrintable(folder));
    std::printf("recordings x seconds            %d x %d s at 100 ms, %lld rows\n", recordings, seconds,
                static_cast<long long>(rows));
    std::printf("journal append, GUI thread CPU  %.2f us per row\n", journal_gui_ns * per_row / 1000.0);
    std::printf("in-memory append (peer)         %.3f us per row\n", memory_ns * per_row / 1000.0);
    std::printf("whole process CPU (incl. flushes, timing, sleeping loop)  %.2f us per row\n",
                process_ns * per_row / 1000.0);
    std::printf("bytes per row on disk           %.2f\n", static_cast<double>(row_bytes) * per_row);
    std::printf("flushes per second per recording, most of the five  %.2f\n",
                static_cast<double>(most_syncs) / seconds);
    return 0;
}
