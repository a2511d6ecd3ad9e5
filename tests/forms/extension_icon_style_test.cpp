/*
 * Checks that a menu bar built under ExtensionIconStyle leaves Qt's image plugins unloaded, and
 * that the icons it gives match those of the style it wraps. The first check reads the process's
 * memory map; the second compares rendered pixels in both layout directions.
 */
#include "ExtensionIconStyle.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>
#include <memory>

namespace {

QImage picture(const QIcon& icon)
{
    // Icons have no equality of their own, so they are compared as images of one fixed size.
    return icon.pixmap(QSize(16, 16)).toImage();
}

// Which shared objects this process has mapped from the plugin folder.
bool plugin_mapped(const QString& plugin_folder)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The slashes on both sides make the folder name match whole.
    return QString::fromLocal8Bit(maps.readAll()).contains(QStringLiteral("/") + plugin_folder + QStringLiteral("/"));
}

// First in this program, so no image has been read before it.
TEST(ExtensionIconStyle, AMenuBarMadeWithItLoadsNoImagePlugin)
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        GTEST_SKIP() << "no /proc here";
    // A plugin already mapped at this point would make the checks below meaningless.
    ASSERT_FALSE(plugin_mapped(QStringLiteral("imageformats")));
    // QApplication takes ownership of the style.
    QApplication::setStyle(new ExtensionIconStyle);
    const QMenuBar menu_bar;
    EXPECT_FALSE(plugin_mapped(QStringLiteral("imageformats")));
    EXPECT_FALSE(plugin_mapped(QStringLiteral("iconengines")));
}

TEST(ExtensionIconStyle, GivesTheIconsTheStyleItWrapsGives)
{
    const ExtensionIconStyle style;
    // This works because the style carries the name of the one it wraps; the factory hands over
    // ownership.
    const std::unique_ptr<QStyle> wrapped(QStyleFactory::create(style.objectName()));
    ASSERT_NE(wrapped, nullptr);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QStyleOption option;
        option.direction = direction;
        for (const QStyle::StandardPixmap icon :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
              QStyle::SP_MessageBoxWarning}) {
            SCOPED_TRACE(testing::Message() << icon << " direction " << direction);
            const QImage expected = picture(wrapped->standardIcon(icon, &option));
            // Two null images compare equal, so an empty picture has to fail first.
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(picture(style.standardIcon(icon, &option)), expected);
        }
    }
    // The left-to-right and right-to-left arrows differ, so the direction is heeded.
    QStyleOption right_to_left;
    right_to_left.direction = Qt::RightToLeft;
    EXPECT_NE(picture(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &right_to_left)),
              picture(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)));
}

}  // namespace
