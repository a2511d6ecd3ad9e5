#include "OutboxFormat.h"

#include "JournalFormat.h"

#include <array>
#include <cstring>

namespace {

constexpr char magic[] = "CALDRIX-OUTBOX-1\n";
constexpr std::size_t magic_size = sizeof(magic) - 1;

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

void put_varint(QByteArray& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.append(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

std::uint64_t zigzag(std::int64_t value)
{
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t unzigzag(std::uint64_t value)
{
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

template <typename T> void put_fixed(QByteArray& out, T value)
{
    std::array<char, sizeof(T)> bytes;
    std::memcpy(bytes.data(), &value, sizeof(T));  // the host's order: outboxes do not travel
    out.append(bytes.data(), static_cast<int>(bytes.size()));
}

void put_text(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    put_varint(out, static_cast<std::uint64_t>(utf8.size()));
    out.append(utf8);
}

QByteArray frame(Kind kind, const QByteArray& payload)
{
    QByteArray out;
    out.append(static_cast<char>(kind));
    put_varint(out, static_cast<std::uint64_t>(payload.size()));
    out.append(payload);
    put_fixed(out, crc32_of(out.constData(), static_cast<std::size_t>(out.size())));
    return out;
}

// Reads from a byte range; every read fails once the range runs out.
class Cursor {
public:
    Cursor(const char* begin, const char* end)
        : at_(begin)
        , end_(end)
    {
    }

    bool varint(std::uint64_t& value)
    {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ == end_)
                return false;
            const auto byte = static_cast<unsigned char>(*at_++);
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

    template <typename T> bool fixed(T& value)
    {
        if (left() < sizeof(T))
            return false;
        std::memcpy(&value, at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }

    bool text(QString& value)
    {
        std::uint64_t size = 0;
        if (!varint(size) || size > left())
            return false;
        value = QString::fromUtf8(at_, static_cast<int>(size));
        at_ += size;
        return true;
    }

    bool skip(std::size_t size)
    {
        if (left() < size)
            return false;
        at_ += size;
        return true;
    }

    const char* position() const { return at_; }

private:
    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }

    const char* at_;
    const char* end_;
};

struct Frame {
    Kind kind;
    Cursor payload;
    std::size_t bytes;
};

std::optional<Frame> next_frame(Cursor& cursor)
{
    const char* start = cursor.position();
    char kind = 0;
    std::uint64_t size = 0;
    if (!cursor.fixed(kind) || !cursor.varint(size))
        return std::nullopt;
    const char* payload = cursor.position();
    std::uint32_t stored_crc = 0;
    if (!cursor.skip(static_cast<std::size_t>(size)))
        return std::nullopt;
    const auto checked = static_cast<std::size_t>(cursor.position() - start);
    if (!cursor.fixed(stored_crc) || stored_crc != crc32_of(start, checked))
        return std::nullopt;
    return Frame{static_cast<Kind>(kind), Cursor(payload, payload + size),
                 static_cast<std::size_t>(cursor.position() - start)};
}

// False when the record is whole but its payload does not read as its kind.
bool apply(Frame& record, OutboxContents& contents, std::int64_t& previous_t_ms)
{
    if (const std::optional<Alarm> alarm = reading_alarm(record.kind)) {
        std::uint64_t step = 0;
        OutboxEntry entry;
        if (!record.payload.varint(step) || !record.payload.fixed(entry.celsius))
            return false;
        previous_t_ms += unzigzag(step);
        entry.t_ms = previous_t_ms;
        entry.alarm = *alarm;
        entry.bytes = static_cast<std::uint8_t>(std::min<std::size_t>(record.bytes, 255));
        contents.readings.push_back(entry);
        return true;
    }
    if (record.kind == Kind::Acknowledged) {
        std::uint64_t through = 0;
        if (!record.payload.varint(through))
            return false;
        contents.acknowledged_through = std::max(contents.acknowledged_through, through);
        return true;
    }
    if (record.kind == Kind::Name)
        return record.payload.text(contents.name);
    return true;  // a kind this version does not know
}

}  // namespace

QByteArray outbox_opening(const QString& serial, std::uint64_t first_seq, std::int64_t base_t_ms)
{
    QByteArray payload;
    put_text(payload, serial);
    put_varint(payload, first_seq);
    put_fixed(payload, base_t_ms);
    return QByteArray(magic, static_cast<int>(magic_size)) + frame(Kind::Header, payload);
}

QByteArray outbox_name_record(const QString& name)
{
    QByteArray payload;
    put_text(payload, name);
    return frame(Kind::Name, payload);
}

QByteArray outbox_reading_record(std::int64_t previous_t_ms, std::int64_t t_ms, double celsius, Alarm alarm)
{
    QByteArray payload;
    put_varint(payload, zigzag(t_ms - previous_t_ms));
    put_fixed(payload, celsius);
    return frame(reading_kind(alarm), payload);
}

QByteArray outbox_acknowledgement_record(std::uint64_t through_seq)
{
    QByteArray payload;
    put_varint(payload, through_seq);
    return frame(Kind::Acknowledged, payload);
}

std::optional<OutboxContents> read_outbox(const QByteArray& bytes)
{
    if (!bytes.startsWith(QByteArray::fromRawData(magic, static_cast<int>(magic_size))))
        return std::nullopt;
    Cursor cursor(bytes.constData() + magic_size, bytes.constData() + bytes.size());
    OutboxContents contents;
    std::optional<Frame> header = next_frame(cursor);
    if (!header || header->kind != Kind::Header || !header->payload.text(contents.serial)
        || !header->payload.varint(contents.first_seq) || !header->payload.fixed(contents.base_t_ms)
        || contents.first_seq == 0)
        return std::nullopt;
    contents.acknowledged_through = contents.first_seq - 1;

    std::int64_t previous_t_ms = contents.base_t_ms;
    const char* whole_until = cursor.position();
    while (std::optional<Frame> record = next_frame(cursor)) {
        if (!apply(*record, contents, previous_t_ms))
            break;
        whole_until = cursor.position();
    }
    contents.torn_tail = whole_until != bytes.constData() + bytes.size();
    return contents;
}
