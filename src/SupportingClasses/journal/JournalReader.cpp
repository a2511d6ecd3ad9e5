#include "JournalReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t chunk = 64 * 1024;

// A window onto the journal's bytes that slides forward as they are used.
class ByteWindow {
public:
    explicit ByteWindow(const ReadBytes& read)
        : read_(read)
    {
    }

    const char* begin() const { return buffer_.data() + start_; }
    const char* end() const { return buffer_.data() + stop_; }
    std::size_t size() const { return stop_ - start_; }
    void consume(std::size_t count) { start_ += count; }

    // Makes at least wanted bytes visible unless the journal ends first.
    void fetch(std::size_t wanted)
    {
        if (size() >= wanted || ended_)
            return;
        const std::size_t kept = size();
        if (kept > 0)
            std::memmove(buffer_.data(), begin(), kept);
        stop_ = kept;
        start_ = 0;
        buffer_.resize(std::max(buffer_.size(), std::max(wanted, chunk)));
        while (stop_ < wanted && !ended_) {
            const std::size_t got = read_(buffer_.data() + stop_, buffer_.size() - stop_);
            ended_ = got == 0;
            stop_ += got;
        }
    }

private:
    const ReadBytes& read_;
    std::vector<char> buffer_;
    std::size_t start_ = 0;
    std::size_t stop_ = 0;
    bool ended_ = false;
};

std::optional<RecordFrame> next_frame(ByteWindow& window)
{
    std::size_t needed = 0;
    window.fetch(chunk / 2);
    std::optional<RecordFrame> frame = frame_at(window.begin(), window.end(), needed);
    if (!frame && needed > window.size()) {
        window.fetch(needed);
        frame = frame_at(window.begin(), window.end(), needed);
    }
    return frame;
}

bool read_header(RecordCursor payload, JournalHeader& header)
{
    char has_serial = 0;
    QString serial;
    if (!payload.fixed_int64(header.start_us) || !payload.byte(has_serial) || !payload.text(serial)
        || !payload.text(header.com_port))
        return false;
    if (has_serial)
        header.serial_number = serial;
    return true;
}

// Takes one record into the summary; false when its contents are impossible
// (a checksum cannot vouch for a crafted or miswritten record).
class SummaryBuilder {
public:
    SummaryBuilder(JournalSummary& summary, const std::function<void(const RecordedRow&)>& on_row)
        : summary_(summary)
        , on_row_(on_row)
    {
    }

    bool take(const RecordFrame& frame)
    {
        RecordCursor payload = frame.payload;
        switch (frame.kind) {
        case JournalRecord::Row:
            return take_row(payload);
        case JournalRecord::Note:
            return payload.text(summary_.note);
        case JournalRecord::Saved:
            return take_saved(payload);
        case JournalRecord::Failed: {
            QString reason;
            if (!payload.text(reason))
                return false;
            summary_.write_failure = reason;
            return true;
        }
        case JournalRecord::Header:
            break;
        }
        return false;
    }

    void damage_begins()
    {
        gap_open_ = true;
        summary_.gaps.push_back(
            {summary_.row_count, summary_.last_row ? std::optional(summary_.last_row->time_us()) : std::nullopt, 0});
    }

private:
    bool take_row(RecordCursor& payload)
    {
        std::uint64_t index = 0;
        std::int64_t time_us = 0;
        double celsius = 0;
        const std::int64_t start_us = summary_.header.start_us;
        if (!payload.varint(index) || index < summary_.recorded_count || index == UINT64_MAX
            || !payload.time_after(start_us, time_us) || !payload.fixed_double(celsius))
            return false;
        if (index > summary_.recorded_count) {
            if (!gap_open_)
                damage_begins();  // rows missing without damaged bytes: written so, but lost all the same
            summary_.gaps.back().rows_lost += index - summary_.recorded_count;
        }
        gap_open_ = false;
        summary_.recorded_count = index + 1;
        ++summary_.row_count;
        summary_.last_row.emplace(time_us, seconds_between_us(start_us, time_us), celsius);
        if (on_row_)
            on_row_(*summary_.last_row);
        return true;
    }

    bool take_saved(RecordCursor& payload)
    {
        std::uint64_t count = 0;
        std::int64_t until_us = 0;
        if (!payload.varint(count) || !payload.time_after(summary_.header.start_us, until_us))
            return false;
        if (count >= summary_.saved_count) {
            summary_.saved_count = count;
            summary_.saved_until_us = until_us;
        }
        return true;
    }

    JournalSummary& summary_;
    const std::function<void(const RecordedRow&)>& on_row_;
    bool gap_open_ = false;  // damage seen and no row since
};

}  // namespace

std::optional<JournalSummary> read_journal(const ReadBytes& read, const std::function<void(const RecordedRow&)>& on_row)
{
    ByteWindow window(read);
    window.fetch(journal_magic_size);
    if (window.size() < journal_magic_size || std::memcmp(window.begin(), journal_magic, journal_magic_size) != 0)
        return std::nullopt;
    window.consume(journal_magic_size);
    JournalSummary summary;
    const std::optional<RecordFrame> first = next_frame(window);
    if (!first || first->kind != JournalRecord::Header || !read_header(first->payload, summary.header))
        return std::nullopt;
    window.consume(first->size);

    SummaryBuilder builder(summary, on_row);
    bool skipping = false;
    for (window.fetch(1); window.size() > 0; window.fetch(1)) {
        const std::optional<RecordFrame> frame = next_frame(window);
        if (frame && builder.take(*frame)) {
            skipping = false;
            window.consume(frame->size);
            continue;
        }
        if (!skipping)
            builder.damage_begins();
        skipping = true;
        window.consume(1);  // the next whole frame may begin at any byte
    }
    if (skipping) {  // nothing whole followed: a last write cut short
        summary.gaps.pop_back();
        summary.torn_tail = true;
    }
    return summary;
}
