#pragma once

#include "JournalReader.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <vector>

// A journal read from bytes in memory, its rows kept, handed to the reader in
// pieces of piece bytes so records cross the pieces' edges.
struct ReadJournal {
    JournalSummary summary;
    std::vector<RecordedRow> rows;
    std::vector<RecordedAlarm> alarms;
};

inline std::optional<ReadJournal> read_journal_bytes(const QByteArray& bytes, std::size_t piece = 7)
{
    std::size_t offset = 0;
    const ReadBytes read = [&](char* into, std::size_t most) {
        const std::size_t got = std::min({most, piece, static_cast<std::size_t>(bytes.size()) - offset});
        std::memcpy(into, bytes.constData() + offset, got);
        offset += got;
        return got;
    };
    ReadJournal journal;
    std::optional<JournalSummary> summary =
        read_journal(read,
                     {[&](const RecordedRow& row) { journal.rows.push_back(row); },
                      [&](const RecordedAlarm& alarm) { journal.alarms.push_back(alarm); }});
    if (!summary)
        return std::nullopt;
    journal.summary = std::move(*summary);
    return journal;
}
