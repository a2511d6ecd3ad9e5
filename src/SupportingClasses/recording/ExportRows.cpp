/*
 * Works out the folder and the file name a save starts from, using only what the caller passes in.
 */
#include "ExportRows.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

QString default_save_folder(OsKind os, const QString& desktop_location, const QString& home_directory)
{
    const QString folder =
        !desktop_location.isEmpty() && QFileInfo(desktop_location).isDir() ? desktop_location : home_directory;
    if (os != OsKind::Windows)
        return folder;
    return QString(folder).replace(QLatin1Char('/'), path_separator(os));
}

QString default_file_name(std::int64_t now_us)
{
    // Whole division turns microseconds into the milliseconds Qt expects: 1,500,999 gives 1,500.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(now_us / 1000, Qt::LocalTime);
    return QStringLiteral("Temp-Recording--") + QLocale::c().toString(local, QStringLiteral("MMM-dd-yyyy--HH-mm-ss"));
}
