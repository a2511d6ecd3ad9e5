/*
 * Finds the shipped data files from the program's directory by taking the first candidate folder
 * that contains an Assets directory.
 */
#include "ResourcePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString application_data_directory(const QString& program_directory)
{
    // QDir would take an empty path as the working directory.
    if (program_directory.isEmpty())
        return {};
    const QDir program_dir(program_directory);
    // For /usr/bin the first candidate cleans to /usr/share/caldrix; it wins over the program's
    // own folder.
    for (const QString& candidate : {program_dir.filePath(QStringLiteral("../share/caldrix")), program_dir.path()}) {
        if (QFileInfo(QDir(candidate).filePath(QStringLiteral("Assets"))).isDir())
            return QDir::cleanPath(candidate);
    }
    return {};
}

QString resource_path(const QString& relative, const QString& program_directory)
{
    const QString data_directory = application_data_directory(program_directory);
    if (data_directory.isEmpty())
        return relative;
    return QDir(data_directory).filePath(relative);
}

QString resource_path(const QString& relative)
{
    return resource_path(relative, QCoreApplication::applicationDirPath());
}
