/*
 * Counts this process's descriptors on a file by reading the links that Linux keeps under
 * /proc/self/fd, one for each open descriptor.
 */
#include "OpenDescriptors.h"

#include <QByteArray>
#include <QDir>
#include <unistd.h>

int descriptors_open_on(const QString& path)
{
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[512] = {};
        const QByteArray link = descriptors.filePath(entry).toLocal8Bit();
        // readlink adds no closing zero; the zeroed array and the byte held back supply it. An
        // entry that has closed since the listing fails here and is skipped.
        if (::readlink(link.constData(), target, sizeof target - 1) <= 0)
            continue;
        const QString name = QString::fromLocal8Bit(target);
        // Linux adds this ending once an open file has been removed.
        if (name == path || name == path + QStringLiteral(" (deleted)"))
            ++count;
    }
    return count;
}
