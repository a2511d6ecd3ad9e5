/*
 * Reads from /proc/self which threads and descriptors the process holds, and its peak memory use.
 * A snapshot turns both folders into lists of text entries, and held_since pairs two such lists by
 * name to find what was added between two moments. No state is kept between calls.
 */
#include "ProcessCounters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

namespace {

QStringList entries(const QString& folder)
{
    // System is needed for the descriptors: links to sockets and pipes lead to no existing file,
    // and QDir leaves such links out without it.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

QString first_line(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

// "12 -> /dev/pts/3" and "13 -> /dev/pts/3" both name "/dev/pts/3".
QString named(const QString& entry)
{
    return entry.section(QLatin1Char(' '), 1);
}

}  // namespace

ProcessSnapshot ProcessSnapshot::take()
{
    ProcessSnapshot snapshot;
    for (const QString& tid : entries(QStringLiteral("/proc/self/task")))
        snapshot.threads << tid + QLatin1Char(' ') + first_line(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
    for (const QString& fd : entries(QStringLiteral("/proc/self/fd"))) {
        const QString target = QFileInfo(QStringLiteral("/proc/self/fd/") + fd).symLinkTarget();
        snapshot.file_descriptors << fd + QStringLiteral(" -> ") + target;
    }
    return snapshot;
}

ProcessSnapshot ProcessSnapshot::take_when_threads_at_most(int count)
{
    QElapsedTimer waited;
    waited.start();
    ProcessSnapshot snapshot = take();
    // After a second the latest snapshot is returned even if it still holds more threads than
    // count.
    while (snapshot.threads.size() > count && waited.elapsed() < 1000) {
        QThread::msleep(10);
        snapshot = take();
    }
    return snapshot;
}

QStringList held_since(const QStringList& before, const QStringList& now)
{
    QStringList remaining_names;
    for (const QString& entry : before)
        remaining_names << named(entry);
    QStringList added;
    for (const QString& entry : now) {
        // Each match uses up one name: with two threads of the same name before and three now, the
        // third is added.
        if (!remaining_names.removeOne(named(entry)))
            added << entry;
    }
    return added;
}

long peak_resident_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    QTextStream lines(&status);
    for (QString line = lines.readLine(); !line.isNull(); line = lines.readLine()) {
        // "VmHWM:   2048 kB" loses its six-character label, is trimmed to "2048 kB" and gives
        // 2048.
        if (line.startsWith(QLatin1String("VmHWM:")))
            return line.mid(6).trimmed().section(QLatin1Char(' '), 0, 0).toLong();
    }
    return -1;
}
