/*
 * Reads measurements until the flag is cleared, handing each text and its stamp to the caller's
 * callback. The framer gives up the complete reads it holds before the source is asked for more
 * bytes. Each taking of bytes decides how the reads it completes are stamped, and the gathering
 * flag, set after a pause, carries that choice from one turn to the next.
 */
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
            text_read(read->text, read->arrival_us);
            // A silence leaves last_line_us_ alone, so closeness is measured only between texts
            // the framer completed.
            if (read->ended_by_silence)
                continue;
            const bool lines_close = last_line_us_ && read->arrival_us - *last_line_us_ < gather_ms * 1000;
            last_line_us_ = read->arrival_us;
            // Pausing with a complete read still held would give that read late.
            if (lines_close && !framer_.holds_complete_read() && keep_reading_.load()) {
                source_.pause(gather_ms);
                gathering_ = true;
            }
            continue;
        }
        source_.close();
        if (!lost)
            link_lost();
        lost = true;
        // The source stays closed, so later turns fail without waiting; this pause keeps the loop
        // from spinning.
        source_.pause(pause_after_failure_ms);
    }
}

std::optional<ReadLoop::Read> ReadLoop::read_measurement()
{
    for (;;) {
        if (const std::optional<QByteArray> read = framer_.take_complete_read())
            return Read{LineFramer::measurement_text(*read), false, stamp_of_complete_read()};
        // Qt waits out the time-out on a closed port and calls it silence.
        if (!source_.is_open())
            return std::nullopt;
        const std::int64_t wait_began_us = clock_.monotonic_us();
        switch (source_.wait_for_bytes(read_timeout_ms)) {
        case ByteSource::Arrival::Bytes:
            take_bytes(wait_began_us);
            break;
        case ByteSource::Arrival::Silence:
            gathering_ = false;
            return Read{LineFramer::measurement_text(framer_.take_open_read()), true, clock_.monotonic_us()};
        case ByteSource::Arrival::Failure:
            return std::nullopt;
        }
    }
}

void ReadLoop::take_bytes(std::int64_t wait_began_us)
{
    const std::int64_t now_us = clock_.monotonic_us();
    framer_.append(source_.read_available());
    // A wait that had to block after the gathering pause woke as its bytes
    // came, so they are stamped as they are given, like any lines read as
    // they come; bytes found at once came during the pause.
    constexpr std::int64_t found_at_once_us = 1000;
    spread_.reset();
    // A partial line alone counts as zero reads, and the stamp then comes from the clock, with no
    // division by zero.
    if (gathering_ && now_us - wait_began_us < found_at_once_us)
        spread_ = Spread{bytes_taken_us_, wait_began_us - bytes_taken_us_, framer_.complete_reads_held(), 0};
    gathering_ = false;
    bytes_taken_us_ = now_us;
}

std::int64_t ReadLoop::stamp_of_complete_read()
{
    if (!spread_ || spread_->given == spread_->reads)
        return clock_.monotonic_us();
    // Four reads over a span of 16000 us are stamped 2000, 6000, 10000 and 14000 us after from_us;
    // the first is 16000 * 1 / 8.
    const std::int64_t share_middle = 2 * static_cast<std::int64_t>(spread_->given++) + 1;
    return spread_->from_us + spread_->span_us * share_middle / (2 * static_cast<std::int64_t>(spread_->reads));
}
