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

// Local wall clock, in microseconds since the Unix epoch. Recording uses the
// wall clock on purpose (a clock set back shows in the recording); tests
// hand in a clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now_us() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t now_us() const override;
};
