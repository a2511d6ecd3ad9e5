#include "JournalBytes.h"
#include "JournalFormat.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A journal as a crash, a bad disk or a crafted file leaves it. The input
// follows the magic, of this format and of the first release's in turn;
// every frame in it whose kind and length can be read gets its right
// checksum, unless its stored checksum begins with 0xEE, so the reader is
// driven past its checksums into the records. The reader is run twice, in
// one piece and in small pieces: both must agree, and what it reports must
// add up.

namespace {

constexpr unsigned char keep_broken = 0xEE;

// Returns where the frame at at ends, or nothing when no frame can be read there.
std::optional<int> fix_checksum(QByteArray& bytes, int at)
{
    int length_end = at + 1;
    std::uint64_t size = 0;
    for (int shift = 0; length_end < bytes.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[length_end++]);
        size |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) {
            // size first: a length near 2^64 would wrap the sum below.
            const auto left = static_cast<std::uint64_t>(bytes.size() - at);
            if (size > left)
                return std::nullopt;
            const std::uint64_t checked = static_cast<std::uint64_t>(length_end - at) + size;
            if (left < checked + 4)
                return std::nullopt;
            const int crc_at = at + static_cast<int>(checked);
            if (static_cast<unsigned char>(bytes[crc_at]) != keep_broken) {
                const std::uint32_t crc = framing::crc32_of(bytes.constData() + at, static_cast<std::size_t>(checked));
                bytes.replace(crc_at, 4, reinterpret_cast<const char*>(&crc), 4);
            }
            return crc_at + 4;
        }
    }
    return std::nullopt;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void check_reading(const char* magic, const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes = QByteArray(magic, static_cast<int>(journal_magic_size))
        + QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (std::optional<int> at = static_cast<int>(journal_magic_size); at && *at < bytes.size();)
        at = fix_checksum(bytes, *at);

    const std::optional<ReadJournal> whole = read_journal_bytes(bytes, static_cast<std::size_t>(bytes.size()));
    const std::optional<ReadJournal> pieces = read_journal_bytes(bytes, 3);
    if (whole.has_value() != pieces.has_value())
        fail("read in pieces, the journal is read otherwise");
    if (!whole)
        return;
    const JournalSummary& summary = whole->summary;
    if (summary.row_count != whole->rows.size() || pieces->rows.size() != whole->rows.size()
        || pieces->summary.gaps.size() != summary.gaps.size() || pieces->summary.torn_tail != summary.torn_tail)
        fail("read in pieces, the journal is read otherwise");
    std::uint64_t lost = 0;
    for (const JournalGap& gap : summary.gaps)
        lost += gap.rows_lost;
    if (summary.row_count + lost != summary.recorded_count)
        fail("readable and lost rows do not add up to the rows recorded");
    if (!whole->rows.empty() && whole->rows.back().time_us() != summary.last_row->time_us())
        fail("the last row differs from the last one read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check_reading(journal_magic, data, size);
    check_reading(first_journal_magic, data, size);
    return 0;
}
