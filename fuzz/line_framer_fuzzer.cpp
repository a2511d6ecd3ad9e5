#include "LineFramer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

// A sensor's byte stream arrives in chunks with pauses between some of them,
// as the reader would see it: every complete read is taken after each
// chunk, and a pause (0.1 s of silence) takes what is still held. The reads
// put together must be the stream; none may be longer than the bound; and a
// read's measurement text is its decoded bytes less the last character only.

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& read)
{
    std::fprintf(stderr, "%s (read of %d bytes)\n", what, static_cast<int>(read.size()));
    std::abort();
}

void check_text(const QByteArray& read)
{
    const QString whole = QString::fromUtf8(read.constData(), read.size());
    const QString text = LineFramer::measurement_text(read);
    if (!whole.startsWith(text))
        fail("measurement text is not the start of the read", read);
    const QString dropped = whole.mid(text.size());
    const bool one_character = (dropped.size() == 1 && !dropped[0].isHighSurrogate())
        || (dropped.size() == 2 && dropped[0].isHighSurrogate() && dropped[1].isLowSurrogate());
    if (!(whole.isEmpty() ? dropped.isEmpty() : one_character))
        fail("measurement text drops more than the last character", read);
}

void check_complete(const QByteArray& read)
{
    if (read.isEmpty() || read.size() > LineFramer::max_read_bytes)
        fail("complete read empty or over the bound", read);
    const int line_feed = read.indexOf('\n');
    const bool ends_at_line_feed = line_feed == read.size() - 1;
    if (!ends_at_line_feed && !(line_feed < 0 && read.size() == LineFramer::max_read_bytes))
        fail("complete read ends neither at its only line feed nor at the bound", read);
}

void check_open(const QByteArray& read)
{
    if (read.contains('\n') || read.size() >= LineFramer::max_read_bytes)
        fail("read ended by silence holds a complete read", read);
}

}  // namespace

// Input: chunks, each a length, a repeat count (so short inputs make lines
// past the bound), whether a pause follows, and its bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    LineFramer framer;
    QByteArray sent;
    QByteArray reassembled;
    const auto take = [&](const QByteArray& read) {
        check_text(read);
        reassembled += read;
    };
    const auto take_open = [&] {
        const QByteArray read = framer.take_open_read();
        check_open(read);
        take(read);
    };
    while (input.remaining_bytes() > 0) {
        const auto length = input.ConsumeIntegralInRange<std::size_t>(0, 64);
        const auto repeats = input.ConsumeIntegralInRange<int>(1, 160);
        const bool pause_after = input.ConsumeBool();
        const std::string bytes = input.ConsumeBytesAsString(length);
        const QByteArray chunk = QByteArray(bytes.data(), static_cast<int>(bytes.size())).repeated(repeats);
        sent += chunk;
        framer.append(chunk);
        while (const std::optional<QByteArray> read = framer.take_complete_read()) {
            check_complete(*read);
            take(*read);
        }
        if (pause_after)
            take_open();
    }
    take_open();
    if (reassembled != sent) {
        std::fprintf(stderr, "reads put together (%d bytes) are not the stream (%d bytes)\n",
                     static_cast<int>(reassembled.size()), static_cast<int>(sent.size()));
        std::abort();
    }
    return 0;
}
