#pragma once

#include <QString>
#include <atomic>
#include <thread>

// The least any reader of a pty must do per line: wait in poll() and read()
// what came. Runs on a thread named "BareReader" so its CPU time can be found.
class BareReader {
public:
    explicit BareReader(const QString& port_path);
    ~BareReader();
    BareReader(const BareReader&) = delete;
    BareReader& operator=(const BareReader&) = delete;

    long reads() const { return reads_.load(); }

private:
    int descriptor_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<long> reads_{0};
    std::thread thread_;
};
