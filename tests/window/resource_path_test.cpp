/*
 * Builds an install tree step by step in a temporary folder and checks which place resource_path
 * picks as better ones appear.
 */
#include "ResourcePath.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ResourcePathTest, InstalledCopyThenBuildTreeThenWorkingDirectory)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    const QString relative = QStringLiteral("Assets/ExcelTemplate.xlsx");

    ASSERT_TRUE(dir.mkpath(QStringLiteral("prefix/bin")));
    const QString bin = dir.filePath(QStringLiteral("prefix/bin"));
    // With no Assets folder near the program, the relative path comes back as it is, to be taken
    // from the working directory.
    EXPECT_EQ(resource_path(relative, bin), relative);

    ASSERT_TRUE(dir.mkpath(QStringLiteral("prefix/bin/Assets")));
    EXPECT_EQ(resource_path(relative, bin), bin + QStringLiteral("/Assets/ExcelTemplate.xlsx"));

    ASSERT_TRUE(dir.mkpath(QStringLiteral("prefix/share/caldrix/Assets")));
    // The share folder wins although bin/Assets still exists. Only folders are made here, not the
    // workbook, so the choice can't depend on the file being there.
    EXPECT_EQ(resource_path(relative, bin),
              dir.filePath(QStringLiteral("prefix/share/caldrix/Assets/ExcelTemplate.xlsx")));
}

}  // namespace
