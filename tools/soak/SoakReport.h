#pragma once

#include "Watchdog.h"

#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// What a soak run found; zero is the target everywhere but in the counts of
// what was done and in the rows, where every recorded row must be saved.
struct SoakReport {
    double seconds = 0;
    int sensors = 0;
    int windows_opened = 0;
    int windows_closed = 0;
    int replugs = 0;
    int reconnects = 0;  // a waiting window that read its sensor again by itself
    int recordings = 0;
    int saves = 0;
    std::uint64_t readings_shown = 0;
    qint64 longest_queue_delay_ms = 0;   // from queuing a call on the GUI thread to its running
    std::uint64_t garbled_readings = 0;  // neither a whole line nor the cut first one
    QStringList garbled_samples;
    std::uint64_t silences = 0;  // empty readings: the feeder paused 0.1 s (a busy machine)
    int windows_without_readings = 0;
    int failed_opens = 0;             // a sensor picked after it had gone, before the list caught up
    int failed_opens_unreported = 0;  // ... without the window saying so
    int list_faults = 0;              // a sensor listed, or missing from the list, against the rules
    int reconnect_faults = 0;  // a window that did not wait, did not take its sensor up, or recorded across a gap
    std::vector<int> end_program_statuses;

    std::vector<Watchdog::Stall> stalls;  // blocks and waits over the limit
    double longest_block_seconds = 0;
    QStringList unexpected_dialogs;
    int qt_warnings = 0;
    QStringList distinct_qt_warnings;

    std::size_t rows_recorded_at_saves = 0;    // the recordings' rows when Save was pressed
    std::size_t rows_saved = 0;                // read back from the saved workbooks
    std::size_t rows_differing = 0;            // missing, extra or changed in a workbook
    int labels_differing = 0;                  // serial number or note changed
    std::size_t rows_recorded = 0;             // every recording's rows when it ended
    std::size_t rows_cleared_unsaved = 0;      // recorded after the last save, then cleared by the soak
    std::size_t rows_running_at_shutdown = 0;  // recorded after the last save of a recording running at shutdown
    std::size_t rows_lost = 0;                 // recorded, neither saved nor cleared nor running at shutdown

    int threads_at_start = 0;
    int threads_at_end = 0;
    QStringList threads_left;
    int qt_pool_threads_joined = 0;  // idle workers of Qt's global pool, ended before counting
    int descriptors_at_start = 0;
    int descriptors_at_end = 0;
    QStringList descriptors_left;
    long peak_resident_kb = 0;

    bool targets_met() const;
    void print(std::FILE* out) const;
};
