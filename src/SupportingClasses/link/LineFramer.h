#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Cuts a sensor's byte stream into reads. A read ends at a line feed (kept),
// at max_read_bytes without one, or, decided by the caller, at 0.1 s of
// silence. Bytes past the end of a read wait for the next one.
class LineFramer {
public:
    // Bounds a read so a sensor that never sends a line feed still lets the
    // reader look at its run flag.
    static constexpr int max_read_bytes = 4096;

    void append(const QByteArray& bytes);

    // The next read that ended at a line feed or at the bound; none while the
    // read is still open.
    std::optional<QByteArray> take_complete_read();
    bool holds_complete_read() const { return complete_read_length(start_) > 0; }
    // How many complete reads take_complete_read would give one after another.
    int complete_reads_held() const;

    // The read that silence ended: everything still held, possibly nothing.
    QByteArray take_open_read();

    // A read's measurement text: the bytes as UTF-8 (what is not UTF-8 becomes
    // U+FFFD, NUL bytes stay) less the last character, whatever it is.
    static QString measurement_text(const QByteArray& read);

private:
    // The length of the complete read starting at from in held_, 0 while that read is still open.
    int complete_read_length(int from) const;

    QByteArray held_;
    // Where the next read starts in held_; taken reads are dropped only when
    // bytes arrive, so a burst of many lines is not moved once per line.
    int start_ = 0;
};
