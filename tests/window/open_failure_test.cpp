/*
 * Checks how the system's reason for a failed port open, together with the kind of operating
 * system, becomes a long explanation from open_failure_details and a short cause from
 * open_failure_cause. The explanation begins with the reason itself and gains advice only for the
 * cases that have some.
 */
#include "OpenFailure.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenFailureTest, RefusedAccessOnPosixSaysWhatToDo)
{
    const QString port = QStringLiteral("/dev/ttyACM0");
    const QString refused = QStringLiteral("Permission denied");
    const QString details = open_failure_details(port, refused, OsKind::Posix);
    EXPECT_TRUE(details.startsWith(refused));
    EXPECT_TRUE(details.contains(port));
    EXPECT_TRUE(details.contains(QStringLiteral("dialout")));

    // With no advice to give, the reason comes back unchanged: the same refusal under Windows, or
    // a missing device on Posix.
    EXPECT_EQ(open_failure_details(QStringLiteral("COM3"), refused, OsKind::Windows), refused);
    EXPECT_EQ(open_failure_details(port, QStringLiteral("No such file or directory"), OsKind::Posix),
              QStringLiteral("No such file or directory"));
}

TEST(OpenFailureTest, BusyPortSaysAnotherProgramHasIt)
{
    const QString busy = QStringLiteral("Another program is using this port; close it and open the sensor again.");
    struct Case {
        QString reason;
        OsKind os;
        bool busy;
    };
    // Similar wording means different things by system: "Access is denied." on Windows counts as
    // busy, "Permission denied" on Posix as missing access.
    const std::vector<Case> cases = {
        {QStringLiteral("Permission error while locking the device"), OsKind::Posix, true},
        {QStringLiteral("Device or resource busy"), OsKind::Posix, true},
        {QStringLiteral("Access is denied."), OsKind::Windows, true},
        {QStringLiteral("Permission denied"), OsKind::Posix, false},
        {QStringLiteral("The system cannot find the file specified."), OsKind::Windows, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        const QString details = open_failure_details(QStringLiteral("/dev/ttyACM0"), c.reason, c.os);
        EXPECT_TRUE(details.startsWith(c.reason));
        EXPECT_EQ(details.contains(busy), c.busy);
        // The bool is compared as a number: one blank line when advice follows the reason, none
        // otherwise. "Device or resource busy" expects 1, the missing file 0.
        EXPECT_EQ(details.count(QStringLiteral("\n\n")), c.busy || c.reason == QStringLiteral("Permission denied"));
        const QString cause = open_failure_cause(c.reason, c.os);
        EXPECT_EQ(cause == QStringLiteral("port busy"), c.busy) << cause.toStdString();
        EXPECT_EQ(cause == QStringLiteral("no access"),
                  c.reason == QStringLiteral("Permission denied") && c.os == OsKind::Posix);
    }
}

}  // namespace
