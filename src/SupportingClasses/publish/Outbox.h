#pragma once

#include "OutboxFormat.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

class JournalFile;
class JournalSyncer;

struct OutboxLimits {
    std::int64_t max_age_ms = 7LL * 24 * 60 * 60 * 1000;
    std::int64_t max_bytes = 100LL * 1024 * 1024;
};

struct OutboxReading {
    std::uint64_t seq = 0;
    std::int64_t t_ms = 0;
    double celsius = 0;
    Alarm alarm = Alarm::None;
};

// One sensor's readings on their way to the broker, on disk before they are
// sent and until the broker has them: a reading is written, then published,
// and the cursor moves past it once the broker acknowledges it. Seqs count up
// and never repeat, across restarts. The file is rewritten beside itself and
// renamed into place, so a crash at any moment keeps every reading the broker
// has not acknowledged. When it outgrows its limits it drops the oldest.
class Outbox {
public:
    // Opens the sensor's outbox in folder, or makes it; throws journal_error
    // when that fails or another running program holds it.
    Outbox(const QString& folder, const QString& serial, JournalSyncer& syncer, OutboxLimits limits = {},
           std::ostream& errors = std::cerr);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Writes a reading and gives its seq.
    std::uint64_t append(std::int64_t t_ms, double celsius, Alarm alarm);
    void set_name(const QString& name);
    // The broker has the reading of seq (acknowledgements may come in any order).
    void acknowledge(std::uint64_t seq);

    const QString& serial() const { return serial_; }
    const QString& name() const { return name_; }
    const QString& path() const { return path_; }
    // Every reading up to here reached the broker or was dropped.
    std::uint64_t acknowledged_through() const { return cursor_; }
    std::uint64_t next_seq() const { return next_seq_; }
    // A reading past the cursor; nothing for any other seq.
    std::optional<OutboxReading> reading(std::uint64_t seq) const;
    std::size_t waiting() const { return pending_.size(); }
    std::uint64_t dropped() const { return dropped_; }  // since opened
    std::int64_t file_size() const { return size_; }
    bool failed() const { return failed_; }  // a write failed: the rest is kept in memory only

private:
    void write(const QByteArray& bytes);
    void store_cursor();
    void keep_within_limits();
    void drop_oldest(std::size_t count, const char* why);
    void compact_when_worth_it();
    void rewrite();

    QString serial_;
    QString path_;
    JournalSyncer& syncer_;
    OutboxLimits limits_;
    std::ostream& errors_;
    std::shared_ptr<JournalFile> file_;
    QString name_;
    std::deque<OutboxEntry> pending_;  // seqs cursor_ + 1 .. next_seq_ - 1
    std::set<std::uint64_t> acknowledged_ahead_;
    std::uint64_t cursor_ = 0;
    std::uint64_t stored_cursor_ = 0;
    std::uint64_t next_seq_ = 1;
    std::int64_t last_t_ms_ = 0;
    std::int64_t size_ = 0;
    std::int64_t pending_bytes_ = 0;
    std::int64_t opening_bytes_ = 0;
    std::uint64_t dropped_ = 0;
    bool failed_ = false;
};
