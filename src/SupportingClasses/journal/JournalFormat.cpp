#include "JournalFormat.h"

#include <array>
#include <cstring>

namespace {

constexpr char magic[] = "CALDRIX-JOURNAL-1\n";
constexpr std::size_t magic_size = sizeof(magic) - 1;

enum class Kind : char { Header = 'H', Note = 'N', Row = 'R' };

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
    std::memcpy(bytes.data(), &value, sizeof(T));  // the host's order: journals do not travel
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
        if (static_cast<std::size_t>(end_ - at_) < sizeof(T))
            return false;
        std::memcpy(&value, at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }

    bool text(QString& value)
    {
        std::uint64_t size = 0;
        if (!varint(size) || size > static_cast<std::uint64_t>(end_ - at_))
            return false;
        value = QString::fromUtf8(at_, static_cast<int>(size));
        at_ += size;
        return true;
    }

    bool bytes(std::size_t size, const char*& start)
    {
        if (static_cast<std::size_t>(end_ - at_) < size)
            return false;
        start = at_;
        at_ += size;
        return true;
    }

    const char* position() const { return at_; }

private:
    const char* at_;
    const char* end_;
};

struct Frame {
    Kind kind;
    Cursor payload;
};

// The next whole frame with a good checksum, or nothing.
std::optional<Frame> next_frame(Cursor& cursor)
{
    const char* start = cursor.position();
    char kind = 0;
    std::uint64_t size = 0;
    const char* payload = nullptr;
    std::uint32_t stored_crc = 0;
    if (!cursor.fixed(kind) || !cursor.varint(size) || !cursor.bytes(static_cast<std::size_t>(size), payload))
        return std::nullopt;
    const std::size_t checked = static_cast<std::size_t>(cursor.position() - start);
    if (!cursor.fixed(stored_crc) || stored_crc != crc32_of(start, checked))
        return std::nullopt;
    return Frame{static_cast<Kind>(kind), Cursor(payload, payload + size)};
}

bool read_header(Cursor payload, JournalHeader& header)
{
    char has_serial = 0;
    QString serial;
    if (!payload.fixed(header.start_us) || !payload.fixed(has_serial) || !payload.text(serial)
        || !payload.text(header.com_port))
        return false;
    if (has_serial)
        header.serial_number = serial;
    return true;
}

}  // namespace

std::uint32_t crc32_of(const char* bytes, std::size_t size)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            entries[i] = value;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray journal_opening(const JournalHeader& header, const QString& note)
{
    QByteArray payload;
    put_fixed(payload, header.start_us);
    payload.append(header.serial_number ? '\1' : '\0');
    put_text(payload, header.serial_number.value_or(QString()));
    put_text(payload, header.com_port);
    return QByteArray(magic, static_cast<int>(magic_size)) + frame(Kind::Header, payload) + note_record(note);
}

QByteArray note_record(const QString& note)
{
    QByteArray payload;
    put_text(payload, note);
    return frame(Kind::Note, payload);
}

QByteArray row_record(std::int64_t previous_time_us, const RecordedRow& row)
{
    QByteArray payload;
    put_varint(payload, zigzag(row.time_us() - previous_time_us));
    put_fixed(payload, row.celsius());
    return frame(Kind::Row, payload);
}

std::optional<JournalContents> read_journal(const QByteArray& bytes)
{
    if (!bytes.startsWith(QByteArray::fromRawData(magic, static_cast<int>(magic_size))))
        return std::nullopt;
    Cursor cursor(bytes.constData() + magic_size, bytes.constData() + bytes.size());
    JournalContents contents;
    const std::optional<Frame> first = next_frame(cursor);
    if (!first || first->kind != Kind::Header || !read_header(first->payload, contents.header))
        return std::nullopt;

    std::int64_t previous_time_us = contents.header.start_us;
    const char* whole_until = cursor.position();
    while (std::optional<Frame> record = next_frame(cursor)) {
        if (record->kind == Kind::Row) {
            std::uint64_t step = 0;
            double celsius = 0;
            if (!record->payload.varint(step) || !record->payload.fixed(celsius))
                break;
            previous_time_us += unzigzag(step);
            contents.rows.emplace_back(previous_time_us, seconds_between_us(contents.header.start_us, previous_time_us),
                                       celsius);
        } else if (record->kind == Kind::Note) {
            if (!record->payload.text(contents.note))
                break;
        }
        whole_until = cursor.position();
    }
    contents.torn_tail = whole_until != bytes.constData() + bytes.size();
    return contents;
}
