#include "ReadLoop.h"

#include "Platform.h"

ReadLoop::ReadLoop(ByteSource& source, const std::atomic<bool>& keep_reading, const Clock& clock)
    : source_(source)
    , keep_reading_(keep_reading)
    , clock_(clock)
{
}

void ReadLoop::run(const TextRead& text_read, const LinkLost& link_lost)
{
    bool lost = false;
    while (keep_reading_.load()) {
        if (const std::optional<Read> read = read_measurement()) {
            const std::int64_t arrival_us = clock_.now_us();
            text_read(read->text, arrival_us);
            if (read->ended_by_silence)
                continue;
            const bool lines_close = last_line_us_ && arrival_us - *last_line_us_ < gather_ms * 1000;
            last_line_us_ = arrival_us;
            if (lines_close && !framer_.holds_complete_read() && keep_reading_.load())
                source_.pause(gather_ms);
            continue;
        }
        source_.close();
        if (!lost)
            link_lost();
        lost = true;
        source_.pause(pause_after_failure_ms);
    }
}

std::optional<ReadLoop::Read> ReadLoop::read_measurement()
{
    for (;;) {
        if (const std::optional<QByteArray> read = framer_.take_complete_read())
            return Read{LineFramer::measurement_text(*read), false};
        // Qt waits out the time-out on a closed port and calls it silence.
        if (!source_.is_open())
            return std::nullopt;
        switch (source_.wait_for_bytes(read_timeout_ms)) {
        case ByteSource::Arrival::Bytes:
            framer_.append(source_.read_available());
            break;
        case ByteSource::Arrival::Silence:
            return Read{LineFramer::measurement_text(framer_.take_open_read()), true};
        case ByteSource::Arrival::Failure:
            return std::nullopt;
        }
    }
}
