/*
 * Looks through this process's threads in /proc for a name, then reads the match's schedstat
 * afresh for every CPU figure.
 */
#include "ThreadCpu.h"

#include <QDir>
#include <QFile>

std::optional<ThreadCpu> ThreadCpu::find(const QString& thread_name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        // The kernel ends comm with a newline, hence the trimming, and keeps 15 characters at
        // most.
        if (comm.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(comm.readAll()).trimmed() == thread_name)
            return ThreadCpu(tasks.filePath(tid + QStringLiteral("/schedstat")));
    }
    return std::nullopt;
}

std::int64_t ThreadCpu::cpu_ns() const
{
    // schedstat: time on a CPU (ns), time waiting for one, time slices.
    QFile schedstat(schedstat_path_);
    // An ended thread has no file left, so it reads as 0.
    if (!schedstat.open(QIODevice::ReadOnly))
        return 0;
    return schedstat.readAll().split(' ').value(0).toLongLong();
}
