/*
 * Judges the figures gathered by a soak run and prints them as text. The verdict is computed from
 * the fields whenever it is asked for, so the fields must be filled in before printing. The
 * printed report gives the totals first, then each group of findings with its details indented
 * below, and the verdict last.
 */
#include "SoakReport.h"

namespace {

void print_list(std::FILE* out, const QStringList& items)
{
    // The UTF-8 copy lives until the end of the statement, long enough for fprintf to read it.
    for (const QString& item : items)
        std::fprintf(out, "    %s\n", item.toUtf8().constData());
}

}  // namespace

bool SoakReport::targets_met() const
{
    // The status list must be exactly one 0: an empty list, a second 0 or another status all miss
    // the target. Threads and descriptors are checked twice, by what is left over and by their
    // number. Memory, silences and the queue delay are printed but do not affect the verdict.
    return stalls.empty() && garbled_readings == 0 && windows_without_readings == 0 && list_faults == 0
        && reconnect_faults == 0 && failed_opens_unreported == 0 && end_program_statuses == std::vector<int>{0}
    && unexpected_dialogs.isEmpty() && qt_warnings == 0 && rows_differing == 0 && labels_differing == 0
        && rows_saved == rows_recorded_at_saves && rows_lost == 0 && threads_left.isEmpty()
        && threads_at_end <= threads_at_start && descriptors_left.isEmpty()
        && descriptors_at_end <= descriptors_at_start;
}

void SoakReport::print(std::FILE* out) const
{
    std::fprintf(out, "== caldrix-soak report ==\n");
    // The crash count is fixed text, since a process that crashed would not get as far as printing
    // it.
    std::fprintf(out, "ran to the end in %.0f s (crashes: 0)\n", seconds);
    std::fprintf(out,
                 "done: %d sensors at the full line rate, %d windows opened, %d closed, %d unplug/replug events,\n"
                 "      %d recordings, %d saves, %llu readings shown\n",
                 sensors, windows_opened, windows_closed, replugs, recordings, saves,
                 static_cast<unsigned long long>(readings_shown));
    std::fprintf(out, "hangs (GUI thread blocked or a wait over 2 s): %zu; longest block %.3f s\n", stalls.size(),
                 longest_block_seconds);
    for (const Watchdog::Stall& stall : stalls)
        std::fprintf(out, "    %.3f s in \"%s\"\n", stall.seconds, stall.step.c_str());
    std::fprintf(out,
                 "threads: %d at start, %d at end, left: %d (idle workers of Qt's global pool, which "
                 "converts images, ended before counting: %d)\n",
                 threads_at_start, threads_at_end, static_cast<int>(threads_left.size()), qt_pool_threads_joined);
    print_list(out, threads_left);
    // The list size is cast to int because its type depends on the Qt version, while the format
    // expects an int.
    std::fprintf(out, "file descriptors: %d at start, %d at end, left: %d\n", descriptors_at_start, descriptors_at_end,
                 static_cast<int>(descriptors_left.size()));
    print_list(out, descriptors_left);
    std::fprintf(out,
                 "rows: %zu recorded when Save was pressed, %zu read back from the saved workbooks, "
                 "%zu missing or changed, %d labels changed\n",
                 rows_recorded_at_saves, rows_saved, rows_differing, labels_differing);
    // The rows in a saved workbook are what remains of the total: 100 recorded, 10 cleared, 5
    // running at shutdown and 1 lost leave 84. The three parts must not overlap, or the unsigned
    // subtraction comes out wrong.
    std::fprintf(out,
                 "      %zu recorded in all: %zu in a saved workbook; after a recording's last save "
                 "%zu cleared on purpose, %zu in recordings running at shutdown, %zu lost\n",
                 rows_recorded, rows_recorded - rows_cleared_unsaved - rows_running_at_shutdown - rows_lost,
                 rows_cleared_unsaved, rows_running_at_shutdown, rows_lost);
    // Converts from kB, so 204800 is printed as 200.0 MB.
    std::fprintf(out, "peak RSS: %.1f MB\n", static_cast<double>(peak_resident_kb) / 1024.0);
    std::fprintf(out,
                 "readings: longest delay of the GUI thread's event queue %lld ms, garbled %llu, "
                 "windows without readings %d, silences %llu (the emulated sensors paused by machine load)\n",
                 static_cast<long long>(longest_queue_delay_ms), static_cast<unsigned long long>(garbled_readings),
                 windows_without_readings, static_cast<unsigned long long>(silences));
    print_list(out, garbled_samples);
    std::fprintf(out, "sensors picked after they had gone: %d, the failure not shown: %d\n", failed_opens,
                 failed_opens_unreported);
    std::fprintf(out, "sensors back in their waiting window: %d, faults in going and coming back: %d\n", reconnects,
                 reconnect_faults);
    std::fprintf(out, "chooser list faults: %d; end_program statuses:", list_faults);
    for (int status : end_program_statuses)
        std::fprintf(out, " %d", status);
    std::fprintf(out, "\nunexpected dialogs: %d\n", static_cast<int>(unexpected_dialogs.size()));
    print_list(out, unexpected_dialogs);
    std::fprintf(out, "Qt warnings: %d\n", qt_warnings);
    print_list(out, distinct_qt_warnings);
    std::fprintf(out, "targets met: %s\n", targets_met() ? "yes" : "NO");
}
