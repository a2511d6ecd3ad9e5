#pragma once

#include "Platform.h"

#include <QString>

// The details under "Could Not Find Device on COM Port": the system's reason,
// and on posix systems, when access was refused, what the user can do about it.
QString open_failure_details(const QString& com_port, const QString& reason, OsKind os);
