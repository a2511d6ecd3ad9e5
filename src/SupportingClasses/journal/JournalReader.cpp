/*
 * Rebuilds a recording from its journal, handing rows and alarms to the visitor as they are met
 * and collecting the rest in a summary. read_journal() checks magic and header, then repeats one
 * step: next_frame() looks for a whole frame at the start of the ByteWindow, and SummaryBuilder
 * takes it or refuses it. Broken or refused bytes are passed one at a time until a record is taken
 * again. The builder judges each record by what earlier ones left in the summary, so records must
 * reach it in file order.
 */
#include "JournalReader.h"

#include <algorithm>
#include <cstring>

using namespace framing;

namespace {

constexpr std::size_t chunk = 64 * 1024;

// A window onto the journal's bytes that slides forward as they are used.
class ByteWindow {
public:
    explicit ByteWindow(const ReadBytes& read)
        : read_(read)
    {
    }

    // Valid until the next fetch(), which may move or reallocate the buffer. A RecordFrame's
    // payload points in here too, so it must be used up before fetching again; consume() moves no
    // bytes.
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
        // Never shrinks, so the kept bytes survive. The read below asks for all the free room, not
        // just wanted, so even a fetch of one byte can bring in a whole chunk.
        buffer_.resize(std::max(buffer_.size(), std::max(wanted, chunk)));
        // One read may bring less than asked for; only a read of 0 bytes counts as the end, and
        // after it the source is not asked again.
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
    // Refills only when less than 32 KiB is left, so the remaining bytes are not moved for every
    // record.
    window.fetch(chunk / 2);
    std::optional<RecordFrame> frame = frame_at(window.begin(), window.end(), longest_journal_payload, needed);
    // The frame reaches past the window: a note of 102400 bytes needs 1 + 3 + 102400 + 4 = 102408.
    // When needed is 0 or already held, the bytes are damaged and more of them would not help.
    if (!frame && needed > window.size()) {
        window.fetch(needed);
        frame = frame_at(window.begin(), window.end(), longest_journal_payload, needed);
    }
    return frame;
}

bool read_optional_text(RecordCursor& payload, std::optional<QString>& value)
{
    char present = 0;
    QString text;
    // The text is present even when the flag is 0 and has to be read to reach the next field.
    if (!payload.fixed(present) || !payload.text(text))
        return false;
    value = present ? std::optional(text) : std::nullopt;
    return true;
}

bool read_optional_number(RecordCursor& payload, std::optional<double>& value)
{
    char present = 0;
    double number = 0;
    // Here nothing follows a flag of 0, so reading a number then would eat into the next field.
    if (!payload.fixed(present) || (present && !payload.fixed(number)))
        return false;
    value = present ? std::optional(number) : std::nullopt;
    return true;
}

bool read_sensor(RecordCursor& payload, RecordedSensor& sensor)
{
    return read_optional_text(payload, sensor.name) && payload.fixed(sensor.offset_c);
}

// Journals written before the header held the sensor end at the port.
bool read_header(RecordCursor payload, JournalHeader& header)
{
    // The order of the calls is the order of the fields. With no bytes left after the port,
    // header.sensor keeps its defaults.
    return payload.fixed(header.start_us) && read_optional_text(payload, header.serial_number)
        && payload.text(header.com_port) && (payload.at_end() || read_sensor(payload, header.sensor));
}

// The seconds since start of a row or an alarm at time_us: how far they lie
// from the change from the start.
bool read_since_start(RecordCursor& payload, std::int64_t start_us, std::int64_t time_us, std::int64_t& since_start_us)
{
    std::uint64_t clock_step = 0;
    // Both callers made time_us by adding an int64 to start_us, so this gives that int64 back and
    // cannot overflow; the subtraction of clock_step can, and is checked.
    since_start_us = time_us - start_us;
    return payload.varint(clock_step) && !__builtin_sub_overflow(since_start_us, unzigzag(clock_step), &since_start_us);
}

// Takes one record into the summary; false when its contents are impossible
// (a checksum cannot vouch for a crafted or miswritten record).
class SummaryBuilder {
public:
    SummaryBuilder(JournalSummary& summary, bool first_format, const JournalVisitor& visitor)
        : summary_(summary)
        , first_format_(first_format)
        , visitor_(visitor)
    {
    }

    bool take(const RecordFrame& frame)
    {
        // A copy, because reading moves the cursor and the frame is const.
        RecordCursor payload = frame.payload;
        switch (static_cast<JournalRecord>(frame.kind)) {
        case JournalRecord::Row:
            return first_format_ ? take_first_format_row(payload) : take_row(payload);
        case JournalRecord::Note:
            return payload.text(summary_.note);
        case JournalRecord::Saved:
            return !first_format_ && take_saved(payload);
        case JournalRecord::Failed: {
            // The first format has no such record, so one found there is treated as damage.
            if (first_format_)
                return false;
            QString reason;
            if (!payload.text(reason))
                return false;
            summary_.write_failure = reason;
            return true;
        }
        case JournalRecord::Sensor: {
            RecordedSensor sensor;
            // Read into a local first, so a record that fails halfway leaves the sensor known so
            // far untouched.
            if (first_format_ || !read_sensor(payload, sensor) || !payload.at_end())
                return false;
            summary_.header.sensor = sensor;
            return true;
        }
        case JournalRecord::Alarm:
            return !first_format_ && take_alarm(payload);
        // The one valid header is read before the builder starts; a later one is refused.
        case JournalRecord::Header:
            break;
        }
        return false;
    }

    void damage_begins()
    {
        // The gap starts with no rows lost, as only later rows can tell how many are missing.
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
        // Row numbers must rise, so a repeated or older one is refused. UINT64_MAX is refused
        // because add_row() stores index + 1, which would wrap to 0.
        if (!payload.varint(index) || index < summary_.recorded_count || index == UINT64_MAX
            || !payload.offset_from(start_us, time_us) || !payload.fixed(celsius))
            return false;
        // Journals written before rows held their seconds since start: made
        // from the row's time, as that recording made them.
        std::int64_t since_start_us = time_us - start_us;
        if (!payload.at_end() && !read_since_start(payload, start_us, time_us, since_start_us))
            return false;
        // With 10 rows recorded so far, a row numbered 13 means that 10, 11 and 12 are lost: the
        // gap gains 3, recorded_count becomes 14 and row_count grows by 1.
        if (index > summary_.recorded_count) {
            if (!gap_open_)
                damage_begins();  // rows missing without damaged bytes: written so, but lost all the same
            summary_.gaps.back().rows_lost += index - summary_.recorded_count;
        }
        gap_open_ = false;
        add_row(index, RecordedRow(time_us, seconds_between_us(0, since_start_us), celsius));
        return true;
    }

    // Such a row's time is a step from the row before: after damage it
    // cannot be placed, so it is counted lost (and the journal kept).
    bool take_first_format_row(RecordCursor& payload)
    {
        const std::int64_t start_us = summary_.header.start_us;
        std::int64_t time_us = 0;
        double celsius = 0;
        // The first row's step counts from the start time. last_row is the base only while no gap
        // exists, as the rows after one return below before add_row().
        if (!payload.offset_from(summary_.last_row ? summary_.last_row->time_us() : start_us, time_us)
            || !payload.fixed(celsius))
            return false;
        gap_open_ = false;
        if (!summary_.gaps.empty()) {
            ++summary_.gaps.back().rows_lost;
            ++summary_.recorded_count;
            return true;
        }
        add_row(summary_.recorded_count, RecordedRow(time_us, seconds_between_us(start_us, time_us), celsius));
        return true;
    }

    void add_row(std::uint64_t index, const RecordedRow& row)
    {
        // recorded_count includes lost rows, row_count only those read; the two part at the first
        // loss.
        summary_.recorded_count = index + 1;
        ++summary_.row_count;
        summary_.last_row.emplace(row);
        if (visitor_.on_row)
            visitor_.on_row(row);
    }

    // An alarm stands on its own like a row, so damage before it costs nothing.
    bool take_alarm(RecordCursor& payload)
    {
        unsigned char edge = 0;
        unsigned char kind = 0;
        AlarmEvent event{};
        std::int64_t since_start_us = 0;
        const std::int64_t start_us = summary_.header.start_us;
        // The ranges are checked before the casts below, so no value above End or Lost becomes an
        // enum. A kind added after Lost needs this bound moved.
        if (!payload.fixed(edge) || edge > static_cast<unsigned char>(AlarmEdge::End) || !payload.fixed(kind)
            || kind > static_cast<unsigned char>(AlarmKind::Lost) || !payload.offset_from(start_us, event.time_us)
            || !read_since_start(payload, start_us, event.time_us, since_start_us)
            || !read_optional_number(payload, event.reading_c) || !read_optional_number(payload, event.limit_c)
            || !payload.at_end())
            return false;
        event.edge = static_cast<AlarmEdge>(edge);
        event.kind = static_cast<AlarmKind>(kind);
        ++summary_.alarm_count;
        if (visitor_.on_alarm)
            visitor_.on_alarm({event, seconds_between_us(0, since_start_us)});
        return true;
    }

    bool take_saved(RecordCursor& payload)
    {
        std::uint64_t count = 0;
        std::int64_t until_us = 0;
        if (!payload.varint(count) || !payload.offset_from(summary_.header.start_us, until_us))
            return false;
        // A mark never takes back what an earlier one confirmed: 300 after 500 is ignored, while
        // an equal count takes the later mark's time.
        if (count >= summary_.saved_count) {
            summary_.saved_count = count;
            summary_.saved_until_us = until_us;
        }
        return true;
    }

    JournalSummary& summary_;
    const bool first_format_;
    const JournalVisitor& visitor_;
    bool gap_open_ = false;  // damage seen and no row since
};

}  // namespace

std::optional<JournalSummary> read_journal(const ReadBytes& read, const JournalVisitor& visitor)
{
    ByteWindow window(read);
    window.fetch(journal_magic_size);
    if (window.size() < journal_magic_size)
        return std::nullopt;
    const bool first_format = std::memcmp(window.begin(), first_journal_magic, journal_magic_size) == 0;
    if (!first_format && std::memcmp(window.begin(), journal_magic, journal_magic_size) != 0)
        return std::nullopt;
    window.consume(journal_magic_size);
    JournalSummary summary;
    const std::optional<RecordFrame> first = next_frame(window);
    // Without the header there is no start time to place any row by, so the whole journal is given
    // up.
    if (!first || first->kind != static_cast<char>(JournalRecord::Header)
        || !read_header(first->payload, summary.header))
        return std::nullopt;
    window.consume(first->size);

    SummaryBuilder builder(summary, first_format, visitor);
    bool skipping = false;
    // Fetching a single byte is enough to tell the end of the journal from an empty window.
    for (window.fetch(1); window.size() > 0; window.fetch(1)) {
        const std::optional<RecordFrame> frame = next_frame(window);
        // A good checksum is not enough: a frame that the builder refuses is passed byte by byte
        // like damaged bytes.
        if (frame && builder.take(*frame)) {
            skipping = false;
            window.consume(frame->size);
            continue;
        }
        // One gap for each unbroken stretch: 40 bad bytes in a row open one gap, not 40.
        if (!skipping)
            builder.damage_begins();
        skipping = true;
        window.consume(1);  // the next whole frame may begin at any byte
    }
    if (skipping) {  // nothing whole followed: a last write cut short
        // Any record taken would have cleared skipping, so the last gap in the list is the one
        // this final stretch opened.
        summary.gaps.pop_back();
        summary.torn_tail = true;
    }
    return summary;
}
