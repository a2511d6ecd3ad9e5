#include "OpenFailure.h"

namespace {

bool says(const QString& reason, const char* text)
{
    return reason.contains(QLatin1String(text), Qt::CaseInsensitive);
}

// Qt's words when another program holds the port: its lock file is taken
// (posix), the port is opened for exclusive use (posix), or access is
// refused to an open port (Windows).
bool port_is_busy(const QString& reason, OsKind os)
{
    if (os == OsKind::Windows)
        return says(reason, "Access is denied");
    return says(reason, "while locking the device") || says(reason, "Device or resource busy");
}

bool permission_refused(const QString& reason, OsKind os)
{
    return os == OsKind::Posix && says(reason, "Permission denied");
}

}  // namespace

QString open_failure_details(const QString& com_port, const QString& reason, OsKind os)
{
    QString details = reason;
    if (port_is_busy(reason, os)) {
        details += QStringLiteral("\n\nAnother program is using this port; close it and open the sensor again.");
    } else if (permission_refused(reason, os)) {
        details += QStringLiteral("\n\nYour user needs access to %1: install Caldrix's udev rule, or join the "
                                  "group that owns the port (usually \"dialout\") and log in again.")
                       .arg(com_port);
    }
    return details;
}

QString open_failure_cause(const QString& reason, OsKind os)
{
    if (port_is_busy(reason, os))
        return QStringLiteral("port busy");
    if (permission_refused(reason, os))
        return QStringLiteral("no access");
    return QString();
}
