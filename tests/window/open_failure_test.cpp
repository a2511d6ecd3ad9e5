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

    EXPECT_EQ(open_failure_details(QStringLiteral("COM3"), refused, OsKind::Windows), refused);
    EXPECT_EQ(open_failure_details(port, QStringLiteral("No such file or directory"), OsKind::Posix),
              QStringLiteral("No such file or directory"));
}

}  // namespace
