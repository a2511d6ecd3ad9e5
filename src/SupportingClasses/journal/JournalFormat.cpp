#include "JournalFormat.h"

#include <array>
#include <cstring>
#include <zlib.h>

namespace {

// No record is longer; a damaged length must not make a reader fetch more.
constexpr std::uint64_t longest_text_payload = 256 * 1024;
constexpr std::uint64_t longest_number_payload = 64;
constexpr std::size_t longest_varint = 10;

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

QByteArray frame(JournalRecord kind, const QByteArray& payload)
{
    QByteArray out;
    out.append(static_cast<char>(kind));
    put_varint(out, static_cast<std::uint64_t>(payload.size()));
    out.append(payload);
    put_fixed(out, crc32_of(out.constData(), static_cast<std::size_t>(out.size())));
    return out;
}

std::optional<std::uint64_t> longest_payload(char kind)
{
    switch (static_cast<JournalRecord>(kind)) {
    case JournalRecord::Header:
    case JournalRecord::Note:
    case JournalRecord::Failed:
        return longest_text_payload;
    case JournalRecord::Row:
    case JournalRecord::Saved:
        return longest_number_payload;
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t crc32_of(const char* bytes, std::size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const auto part = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes), part);
        bytes += part;
        size -= part;
    }
    return static_cast<std::uint32_t>(crc);
}

QByteArray journal_opening(const JournalHeader& header, const QString& note)
{
    QByteArray payload;
    put_fixed(payload, header.start_us);
    payload.append(header.serial_number ? '\1' : '\0');
    put_text(payload, header.serial_number.value_or(QString()));
    put_text(payload, header.com_port);
    return QByteArray(journal_magic, static_cast<int>(journal_magic_size)) + frame(JournalRecord::Header, payload)
        + note_record(note);
}

QByteArray note_record(const QString& note)
{
    QByteArray payload;
    put_text(payload, note);
    return frame(JournalRecord::Note, payload);
}

QByteArray row_record(std::int64_t start_us, std::uint64_t index, const RecordedRow& row)
{
    QByteArray payload;
    put_varint(payload, index);
    put_varint(payload, zigzag(row.time_us() - start_us));
    put_fixed(payload, row.celsius());
    return frame(JournalRecord::Row, payload);
}

QByteArray saved_record(std::int64_t start_us, std::uint64_t row_count, std::int64_t last_saved_time_us)
{
    QByteArray payload;
    put_varint(payload, row_count);
    put_varint(payload, zigzag(last_saved_time_us - start_us));
    return frame(JournalRecord::Saved, payload);
}

QByteArray failure_record(const QString& reason)
{
    QByteArray payload;
    put_text(payload, reason);
    return frame(JournalRecord::Failed, payload);
}

bool RecordCursor::take(void* into, std::size_t size)
{
    if (static_cast<std::size_t>(end_ - at_) < size)
        return false;
    std::memcpy(into, at_, size);
    at_ += size;
    return true;
}

bool RecordCursor::varint(std::uint64_t& value)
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

bool RecordCursor::fixed_int64(std::int64_t& value)
{
    return take(&value, sizeof(value));
}

bool RecordCursor::fixed_double(double& value)
{
    return take(&value, sizeof(value));
}

bool RecordCursor::fixed_uint32(std::uint32_t& value)
{
    return take(&value, sizeof(value));
}

bool RecordCursor::byte(char& value)
{
    return take(&value, sizeof(value));
}

bool RecordCursor::text(QString& value)
{
    std::uint64_t size = 0;
    if (!varint(size) || size > static_cast<std::uint64_t>(end_ - at_))
        return false;
    value = QString::fromUtf8(at_, static_cast<int>(size));
    at_ += size;
    return true;
}

bool RecordCursor::time_after(std::int64_t start_us, std::int64_t& time_us)
{
    std::uint64_t change = 0;
    return varint(change) && !__builtin_add_overflow(start_us, unzigzag(change), &time_us);
}

std::optional<RecordFrame> frame_at(const char* begin, const char* end, std::size_t& needed)
{
    needed = 1 + longest_varint;
    RecordCursor cursor(begin, end);
    char kind = 0;
    std::uint64_t size = 0;
    if (!cursor.byte(kind))
        return std::nullopt;
    const std::optional<std::uint64_t> longest = longest_payload(kind);
    if (!longest) {
        needed = 0;
        return std::nullopt;
    }
    if (!cursor.varint(size)) {
        const bool cut_short = static_cast<std::size_t>(end - begin) < needed;
        needed = cut_short ? needed : 0;  // a varint too long is damage, not a short read
        return std::nullopt;
    }
    if (size > *longest) {
        needed = 0;
        return std::nullopt;
    }
    const auto checked = static_cast<std::size_t>(cursor.position() - begin) + static_cast<std::size_t>(size);
    needed = checked + sizeof(std::uint32_t);
    std::uint32_t stored_crc = 0;
    if (static_cast<std::size_t>(end - begin) < needed)
        return std::nullopt;
    RecordCursor crc_cursor(begin + checked, end);
    crc_cursor.fixed_uint32(stored_crc);
    if (stored_crc != crc32_of(begin, checked))
        return std::nullopt;
    return RecordFrame{static_cast<JournalRecord>(kind), RecordCursor(cursor.position(), begin + checked), needed};
}
