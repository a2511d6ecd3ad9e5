#pragma once

#include "JournalFormat.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Fills into with up to most bytes from where the last call ended; 0 at the
// end. Throws journal_error when the bytes cannot be read.
using ReadBytes = std::function<std::size_t(char* into, std::size_t most)>;

// Damaged bytes inside a journal, skipped up to the next whole frame.
struct JournalGap {
    std::uint64_t rows_before = 0;                    // readable rows before it
    std::optional<std::int64_t> last_time_before_us;  // the time of the last of them
    std::uint64_t rows_lost = 0;                      // rows the damage took
};

// What a journal holds, without its rows.
struct JournalSummary {
    JournalHeader header;
    QString note;                      // the latest
    std::uint64_t row_count = 0;       // readable rows
    std::uint64_t recorded_count = 0;  // rows the recording had: readable and lost
    std::optional<RecordedRow> last_row;
    std::uint64_t alarm_count = 0;         // readable alarm starts and ends
    std::uint64_t saved_count = 0;         // the first rows a save holds
    std::int64_t saved_until_us = 0;       // the time of the last of them
    std::optional<QString> write_failure;  // why writing stopped, when it did
    std::vector<JournalGap> gaps;
    bool torn_tail = false;  // bytes after the last whole record were dropped

    // Every byte but a torn last record was read.
    bool read_whole() const { return gaps.empty(); }
    std::uint64_t unsaved_count() const { return recorded_count - std::min(saved_count, recorded_count); }
};

// What a walk through a journal is given, in order, when asked for.
struct JournalVisitor {
    std::function<void(const RecordedRow&)> on_row;
    std::function<void(const RecordedAlarm&)> on_alarm;
};

// Walks a journal once, holding only a small window of it, handing the
// readable rows and alarms to the visitor. Nothing when the bytes do not
// begin with the magic and a whole header. Throws what read throws.
std::optional<JournalSummary> read_journal(const ReadBytes& read, const JournalVisitor& visitor = {});
