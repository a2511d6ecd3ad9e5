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
    std::vector<RecordedRow> rows;
    std::optional<JournalSummary> summary = read_journal(read, [&](const RecordedRow& row) { rows.push_back(row); });
    if (!summary)
        return std::nullopt;
    return ReadJournal{std::move(*summary), std::move(rows)};
}
