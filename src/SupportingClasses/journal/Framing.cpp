/*
 * Turns integers, text and whole records into bytes and back. Writers append to a QByteArray and
 * let frame() add kind, length and checksum; readers give frame_at() a byte range and get a cursor
 * confined to the payload it checked. A failed cursor read may already have moved the cursor, so a
 * record is given up at the first false.
 */
#include "Framing.h"

#include <algorithm>
#include <zlib.h>

namespace framing {

namespace {

// Seven bits a byte: nine bytes carry 63 bits, the tenth the last one.
constexpr std::size_t longest_varint = 10;

}  // namespace

void put_varint(QByteArray& out, std::uint64_t value)
{
    // Lowest seven bits first, the high bit set while more follow: 300 becomes 0xAC 0x02.
    while (value >= 0x80) {
        out.append(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

std::uint64_t zigzag(std::int64_t value)
{
    // The right shift gives all ones for a negative value, so 0, -1, 1, -2 become 0, 1, 2, 3 and
    // small changes of either sign stay short.
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t unzigzag(std::uint64_t value)
{
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

void put_text(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    put_varint(out, static_cast<std::uint64_t>(utf8.size()));
    out.append(utf8);
}

QByteArray frame(char kind, const QByteArray& payload)
{
    QByteArray out;
    out.append(kind);
    put_varint(out, static_cast<std::uint64_t>(payload.size()));
    out.append(payload);
    put_fixed(out, crc32_of(out.constData(), static_cast<std::size_t>(out.size())));
    return out;
}

std::uint32_t crc32_of(const char* bytes, std::size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        // zlib takes the length as a uInt, so longer input goes in parts of at most 1 GiB, each
        // carrying the checksum on.
        const auto part = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes), part);
        bytes += part;
        size -= part;
    }
    return static_cast<std::uint32_t>(crc);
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

bool RecordCursor::text(QString& value)
{
    std::uint64_t size = 0;
    // Checked before the cursor moves, so a length past the range cannot carry it beyond end_.
    if (!varint(size) || size > left())
        return false;
    value = QString::fromUtf8(at_, static_cast<int>(size));
    at_ += size;
    return true;
}

bool RecordCursor::offset_from(std::int64_t base, std::int64_t& value)
{
    std::uint64_t change = 0;
    return varint(change) && !__builtin_add_overflow(base, unzigzag(change), &value);
}

std::optional<RecordFrame> frame_at(const char* begin, const char* end, LongestPayload longest, std::size_t& needed)
{
    needed = 1 + longest_varint;
    RecordCursor cursor(begin, end);
    char kind = 0;
    std::uint64_t size = 0;
    if (!cursor.fixed(kind))
        return std::nullopt;
    const std::optional<std::uint64_t> most = longest(kind);
    if (!most) {
        needed = 0;
        return std::nullopt;
    }
    if (!cursor.varint(size)) {
        const bool cut_short = static_cast<std::size_t>(end - begin) < needed;
        needed = cut_short ? needed : 0;  // a varint too long is damage, not a short read
        return std::nullopt;
    }
    if (size > *most) {
        needed = 0;
        return std::nullopt;
    }
    // With a 20-byte payload, checked is 1 + 1 + 20 = 22 and needed 26. After a bad checksum
    // needed keeps that size, which the caller already holds, so it knows that fetching more is no
    // use.
    const auto checked = static_cast<std::size_t>(cursor.position() - begin) + static_cast<std::size_t>(size);
    needed = checked + sizeof(std::uint32_t);
    std::uint32_t stored_crc = 0;
    if (static_cast<std::size_t>(end - begin) < needed)
        return std::nullopt;
    RecordCursor crc_cursor(begin + checked, end);
    crc_cursor.fixed(stored_crc);
    if (stored_crc != crc32_of(begin, checked))
        return std::nullopt;
    return RecordFrame{kind, RecordCursor(cursor.position(), begin + checked), needed};
}

}  // namespace framing
