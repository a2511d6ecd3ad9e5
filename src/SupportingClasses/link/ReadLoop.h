#pragma once

#include "ByteSource.h"
#include "FramePacer.h"
#include "LineFramer.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class Clock;

// The reader's loop over a byte source, one measurement text per read: a
// read ends at a line feed, after read_timeout_ms without a byte or after
// LineFramer::max_read_bytes bytes; its last character is dropped. A failed
// read (unplugged sensor, closed source) closes the source, gives no text and
// pauses pause_after_failure_ms before the next turn; the first failure is
// told as the link lost, the retries that follow are not (the loop never
// reopens its source). The flag is looked at before every read, so a read
// under way when it is cleared is still given.
//
// Each text is stamped with the monotonic clock as it is given. When a line
// came within gather_ms of the line before, the loop lets the next ones
// gather for gather_ms once the lines held are given, before it waits again:
// a sensor sending back to back then costs a wake-up per gather_ms, not per
// line. The lines a gathering brings are stamped evenly over the span in
// which they came (from the bytes taken before to the end of the pause), each
// in the middle of its share, so a stamp lies within about a line period of
// its line's arrival without any further wake-up. Lines further apart are
// each stamped as they come, with no pause.
class ReadLoop {
public:
    static constexpr int read_timeout_ms = 100;
    static constexpr int pause_after_failure_ms = 100;
    // A screen frame: a batch more often than the display can show one
    // only costs wake-ups.
    static constexpr int gather_ms = FramePacer::frame_ms;

    using TextRead = std::function<void(const QString& measurement_text, std::int64_t arrival_us)>;
    using LinkLost = std::function<void()>;

    // The source, the flag and the clock must outlive the loop.
    ReadLoop(ByteSource& source, const std::atomic<bool>& keep_reading, const Clock& clock);

    // Reads until the flag is found cleared.
    void run(const TextRead& text_read, const LinkLost& link_lost);

private:
    struct Read {
        QString text;
        bool ended_by_silence;
        std::int64_t arrival_us;
    };
    // The stamps still to give to the reads of one gathering.
    struct Spread {
        std::int64_t from_us;
        std::int64_t span_us;
        int reads;
        int given;
    };

    // One read's measurement text, or none when the read failed.
    std::optional<Read> read_measurement();
    void take_bytes(std::int64_t wait_began_us);
    std::int64_t stamp_of_complete_read();

    ByteSource& source_;
    const std::atomic<bool>& keep_reading_;
    const Clock& clock_;
    LineFramer framer_;
    // The stamp of the last text that ended at a line.
    std::optional<std::int64_t> last_line_us_;
    // When bytes were last taken off the source.
    std::int64_t bytes_taken_us_ = 0;
    bool gathering_ = false;
    std::optional<Spread> spread_;
};
