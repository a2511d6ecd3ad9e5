#pragma once

#include <QChar>
#include <cstdint>

// The kind of operating system decides port-name display, default save
// folders, path separators and whether a closing window closes its port.
// It is passed in rather than read at each use so all three behaviours
// can be exercised on one machine.
enum class OsKind { Posix, Windows, Other };

// The kind this binary was built for.
OsKind running_os_kind();

QChar path_separator(OsKind os);

// The two clocks a recording reads. Intervals and seconds since start are
// measured on the monotonic clock, so setting the wall clock (by hand, by
// NTP, a resumed VM) never stops or bunches rows; a row's time of day is the
// wall clock's, so such a step shows where it happened. Tests hand in a
// clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // Local wall clock, microseconds since the Unix epoch; may jump.
    virtual std::int64_t now_us() const = 0;
    // Microseconds from an arbitrary origin; never jumps, never goes back.
    virtual std::int64_t monotonic_us() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t now_us() const override;
    std::int64_t monotonic_us() const override;
};
