#include "OpenFailure.h"

QString open_failure_details(const QString& com_port, const QString& reason, OsKind os)
{
    QString details = reason;
    if (os == OsKind::Posix && reason.contains(QStringLiteral("Permission denied"), Qt::CaseInsensitive)) {
        details += QStringLiteral("\n\nYour user needs access to %1: install Caldrix's udev rule, or join the "
                                  "group that owns the port (usually \"dialout\") and log in again.")
                       .arg(com_port);
    }
    return details;
}
