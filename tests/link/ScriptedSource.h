#pragma once

#include "ByteSource.h"

#include <QStringList>
#include <deque>
#include <functional>

// A byte source whose waits are scripted outcomes, so no test races a
// time-out. It logs the calls that take time or change its state ("wait 100",
// "close", "pause 100"). The script ends, and stop_reading is called, at the
// first wait past the scripted ones, which fails as an unplugged sensor does,
// or at the pauses_until_stop-th pause of the closed source, whichever comes
// first.
class ScriptedSource final : public ByteSource {
public:
    struct Wait {
        Arrival arrival;
        QByteArray bytes;
        // The owner clears the reader's flag while this wait is under way.
        bool stop_during = false;
    };

    explicit ScriptedSource(std::deque<Wait> waits, int pauses_until_stop = 3);

    bool is_open() const override { return open_; }
    Arrival wait_for_bytes(int timeout_ms) override;
    QByteArray read_available() override;
    void close() override;
    void pause(int ms) override;

    std::function<void()> stop_reading;
    // Called as each wait begins, e.g. to move a clock on.
    std::function<void()> before_each_wait = [] {};
    QStringList calls;

private:
    std::deque<Wait> waits_;
    int pauses_left_;
    QByteArray arrived_;
    bool open_ = true;
};
