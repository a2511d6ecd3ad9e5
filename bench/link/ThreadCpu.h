#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// CPU time of one thread of this process, found by its name (QThread names
// a thread after its class), read from /proc in nanoseconds.
class ThreadCpu {
public:
    // None while no thread of that name runs.
    static std::optional<ThreadCpu> find(const QString& thread_name);
    std::int64_t cpu_ns() const;

private:
    explicit ThreadCpu(QString schedstat_path)
        : schedstat_path_(std::move(schedstat_path))
    {
    }
    QString schedstat_path_;
};
