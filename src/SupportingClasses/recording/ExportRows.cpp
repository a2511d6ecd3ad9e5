#include "ExportRows.h"

#include <QDateTime>
#include <QLocale>

std::optional<QString> default_save_folder(OsKind os, const QString& home_directory,
                                           const std::optional<QString>& user_profile)
{
    switch (os) {
    case OsKind::Posix:
        return home_directory + path_separator(os) + QStringLiteral("Desktop");
    case OsKind::Windows:
        if (!user_profile)
            return std::nullopt;
        return *user_profile + path_separator(os) + QStringLiteral("Desktop");
    case OsKind::Other:
        break;
    }
    return home_directory;
}

std::optional<QString> user_profile_directory()
{
    if (!qEnvironmentVariableIsSet("USERPROFILE"))
        return std::nullopt;
    return qEnvironmentVariable("USERPROFILE");
}

QString default_file_name(std::int64_t now_us)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(now_us / 1000, Qt::LocalTime);
    return QStringLiteral("Temp-Recording--") + QLocale::c().toString(local, QStringLiteral("MMM-dd-yyyy--HH-mm-ss"));
}
