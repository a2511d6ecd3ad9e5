#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

// The framing of the files that must survive a crash (recording journals,
// MQTT outboxes): after a magic line, records of a kind byte, the payload's
// length (varint), the payload and a CRC-32 of the three. Numbers are
// varints, signed ones zigzag coded, or fixed in the host's order (the files
// do not travel).
namespace framing {

void put_varint(QByteArray& out, std::uint64_t value);
std::uint64_t zigzag(std::int64_t value);
std::int64_t unzigzag(std::uint64_t value);
void put_text(QByteArray& out, const QString& text);

template <typename T> void put_fixed(QByteArray& out, T value)
{
    std::array<char, sizeof(T)> bytes;
    std::memcpy(bytes.data(), &value, sizeof(T));
    out.append(bytes.data(), static_cast<int>(bytes.size()));
}

QByteArray frame(char kind, const QByteArray& payload);

std::uint32_t crc32_of(const char* bytes, std::size_t size);

// Reads from a byte range; every read fails once the range runs out.
class RecordCursor {
public:
    RecordCursor(const char* begin, const char* end)
        : at_(begin)
        , end_(end)
    {
    }

    bool varint(std::uint64_t& value);
    bool text(QString& value);
    // base plus a zigzag varint; false when the sum leaves the range of an int64
    // (a checksum cannot vouch for a crafted record).
    bool offset_from(std::int64_t base, std::int64_t& value);

    template <typename T> bool fixed(T& value)
    {
        if (left() < sizeof(T))
            return false;
        std::memcpy(&value, at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }

    bool at_end() const { return at_ == end_; }
    const char* position() const { return at_; }

private:
    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }

    const char* at_;
    const char* end_;
};

struct RecordFrame {
    char kind;
    RecordCursor payload;
    std::size_t size;  // of the whole frame
};

// The longest payload a record of a kind may have (well under the address
// space), or nothing for a byte that is no record's kind.
using LongestPayload = std::optional<std::uint64_t> (*)(char kind);

// The whole frame at the start of [begin, end) with a good checksum, or
// nothing. needed is set to the bytes such a frame would take, so a reader
// holding less can fetch more and ask again; 0 when no frame can begin here.
std::optional<RecordFrame> frame_at(const char* begin, const char* end, LongestPayload longest, std::size_t& needed);

}  // namespace framing
