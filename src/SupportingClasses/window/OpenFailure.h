#pragma once

#include "Platform.h"

#include <QString>

// The details under "Could Not Find Device on COM Port": the system's reason,
// and what the user can do about it when another program holds the port or,
// on posix systems, when access was refused.
QString open_failure_details(const QString& com_port, const QString& reason, OsKind os);

// Why a port did not open, in the words the window shows under its link
// state: "port busy", "no access", or empty when the reason is neither.
QString open_failure_cause(const QString& reason, OsKind os);
