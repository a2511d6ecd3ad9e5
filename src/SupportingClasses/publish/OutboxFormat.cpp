/*
 * Turns outbox records into bytes and back. A file is the magic, a header frame, then frames that
 * read_outbox() takes in order with next_frame() and hands to apply(). Seqs are not stored and
 * times are steps, so a reading makes sense only after all those before it. That is why reading
 * stops at the first damaged record instead of skipping it.
 */
#include "OutboxFormat.h"

#include "Framing.h"

#include <algorithm>

using namespace framing;

namespace {

constexpr char magic[] = "CALDRIX-OUTBOX-1\n";
// Without the terminating zero, which is not written to the file.
constexpr std::size_t magic_size = sizeof(magic) - 1;

// These letters are on disk. A changed reading letter would make apply() skip old readings as
// unknown, and the seqs of later ones would shift.
enum class Kind : char {
    Header = 'H',
    Name = 'N',
    Acknowledged = 'A',
    Reading = 'r',
    LowReading = 'l',
    HighReading = 'h',
};

Kind reading_kind(Alarm alarm)
{
    switch (alarm) {
    case Alarm::Low:
        return Kind::LowReading;
    case Alarm::High:
        return Kind::HighReading;
    case Alarm::None:
        break;
    }
    return Kind::Reading;
}

std::optional<Alarm> reading_alarm(Kind kind)
{
    switch (kind) {
    case Kind::Reading:
        return Alarm::None;
    case Kind::LowReading:
        return Alarm::Low;
    case Kind::HighReading:
        return Alarm::High;
    default:
        return std::nullopt;
    }
}

QByteArray framed(Kind kind, const QByteArray& payload)
{
    return frame(static_cast<char>(kind), payload);
}

// Every kind reads, so a later version's records are skipped; no record
// of an outbox comes near this.
std::optional<std::uint64_t> longest_payload(char)
{
    return 16 * 1024 * 1024;
}

// The next whole frame with a good checksum, or nothing.
std::optional<RecordFrame> next_frame(const char*& at, const char* end)
{
    std::size_t needed = 0;
    std::optional<RecordFrame> frame = frame_at(at, end, longest_payload, needed);
    // at moves only past a whole frame; otherwise it stays where the frame failed.
    if (frame)
        at += frame->size;
    return frame;
}

// False when the record is whole but its payload does not read as its kind.
bool apply(RecordFrame& record, OutboxContents& contents, std::int64_t& previous_t_ms)
{
    const auto kind = static_cast<Kind>(record.kind);
    if (const std::optional<Alarm> alarm = reading_alarm(kind)) {
        OutboxEntry entry;
        if (!record.payload.offset_from(previous_t_ms, entry.t_ms) || !record.payload.fixed(entry.celsius))
            return false;
        previous_t_ms = entry.t_ms;
        entry.alarm = *alarm;
        // Held to what a uint8_t can carry; Outbox::rewrite() counts the size anew.
        entry.bytes = static_cast<std::uint8_t>(std::min<std::size_t>(record.size, 255));
        contents.readings.push_back(entry);
        return true;
    }
    if (kind == Kind::Acknowledged) {
        std::uint64_t through = 0;
        if (!record.payload.varint(through))
            return false;
        // The cursor never moves back, even if a lower acknowledgement comes later in the file.
        contents.acknowledged_through = std::max(contents.acknowledged_through, through);
        return true;
    }
    if (kind == Kind::Name)
        return record.payload.text(contents.name);
    return true;  // a kind this version does not know
}

}  // namespace

QByteArray outbox_opening(const QString& serial, std::uint64_t first_seq, std::int64_t base_t_ms)
{
    QByteArray payload;
    // Serial, first seq and base time must be put in the order read_outbox() takes them out.
    put_text(payload, serial);
    put_varint(payload, first_seq);
    put_fixed(payload, base_t_ms);
    return QByteArray(magic, static_cast<int>(magic_size)) + framed(Kind::Header, payload);
}

QByteArray outbox_name_record(const QString& name)
{
    QByteArray payload;
    put_text(payload, name);
    return framed(Kind::Name, payload);
}

QByteArray outbox_reading_record(std::int64_t previous_t_ms, std::int64_t t_ms, double celsius, Alarm alarm)
{
    QByteArray payload;
    // A clock set back gives a negative step, and zigzag keeps it short: 100 becomes 200 and -100
    // becomes 199.
    put_varint(payload, zigzag(t_ms - previous_t_ms));
    put_fixed(payload, celsius);
    return framed(reading_kind(alarm), payload);
}

QByteArray outbox_acknowledgement_record(std::uint64_t through_seq)
{
    QByteArray payload;
    put_varint(payload, through_seq);
    return framed(Kind::Acknowledged, payload);
}

std::optional<OutboxContents> read_outbox(const QByteArray& bytes)
{
    if (!bytes.startsWith(QByteArray::fromRawData(magic, static_cast<int>(magic_size))))
        return std::nullopt;
    const char* at = bytes.constData() + magic_size;
    const char* const end = bytes.constData() + bytes.size();
    OutboxContents contents;
    std::optional<RecordFrame> header = next_frame(at, end);
    // A first_seq of 0 is refused because the subtraction below would wrap round to the largest
    // seq and count every reading as acknowledged.
    if (!header || header->kind != static_cast<char>(Kind::Header) || !header->payload.text(contents.serial)
        || !header->payload.varint(contents.first_seq) || !header->payload.fixed(contents.base_t_ms)
        || contents.first_seq == 0)
        return std::nullopt;
    // A file starting at seq 10 has 9 acknowledged before any acknowledgement record is read.
    contents.acknowledged_through = contents.first_seq - 1;

    std::int64_t previous_t_ms = contents.base_t_ms;
    // Trails at by one record: when apply() refuses a record, at is already past it, but
    // whole_until still marks the end of the last good one, so the tail counts as torn.
    const char* whole_until = at;
    while (std::optional<RecordFrame> record = next_frame(at, end)) {
        if (!apply(*record, contents, previous_t_ms))
            break;
        whole_until = at;
    }
    contents.torn_tail = whole_until != end;
    return contents;
}
