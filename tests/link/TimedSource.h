#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <functional>
#include <vector>

class ManualClock;

// A byte source whose bytes carry their true arrival times on a ManualClock's
// monotonic reading. Waiting moves the clock on to the next arrival (or by
// the whole time-out, which is silence); pausing moves it by the pause and
// the overrun a loaded machine adds to every sleep. After the last bytes the
// next wait fails, as an unplugged sensor does, and stop_reading is called.
class TimedSource final : public ByteSource {
public:
    struct Delivery {
        std::int64_t at_us;
        QByteArray bytes;
    };

    TimedSource(ManualClock& clock, std::vector<Delivery> deliveries, std::int64_t pause_overrun_us);

    bool is_open() const override { return open_; }
    Arrival wait_for_bytes(int timeout_ms) override;
    QByteArray read_available() override;
    void close() override { open_ = false; }
    void pause(int ms) override;

    std::function<void()> stop_reading;

private:
    ManualClock& clock_;
    std::vector<Delivery> deliveries_;
    std::size_t next_ = 0;
    std::int64_t pause_overrun_us_;
    bool open_ = true;
};
