// Without the image collection registered the forms still build, only without their images.
#include "LoadDeviceWindow.h"
#include "LoadMainWindow.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Builds both forms in a program that has not registered the images, and checks that icons and
// logo come out empty while button texts and widget parents are in place. An icon counts as empty
// when it yields no pixmap.
bool draws_nothing(const QIcon& icon)
{
    return icon.pixmap(QSize(32, 32)).isNull();
}

TEST(FormsWithoutImages, BuildWithEmptyIconsAndABlankLogo)
{
    // With the images present the checks below would test the wrong case, so the test stops.
    ASSERT_FALSE(QFile::exists(QStringLiteral(":/Icons/info.svg"))) << "images registered after all";

    LoadMainWindow chooser;
    EXPECT_TRUE(draws_nothing(chooser.windowIcon()));
    EXPECT_TRUE(chooser.ui.label_2->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(draws_nothing(chooser.ui.menuHelp->icon()));
    EXPECT_EQ(chooser.ui.devices_combo_box->parent(), chooser.centralWidget());

    LoadDeviceWindow device;
    EXPECT_TRUE(draws_nothing(device.windowIcon()));
    EXPECT_TRUE(draws_nothing(device.ui.save_button->icon()));
    EXPECT_TRUE(draws_nothing(device.ui.clear_button->icon()));
    EXPECT_EQ(device.ui.save_button->text(), QStringLiteral("Save Plot"));
    EXPECT_EQ(device.ui.clear_button->text(), QStringLiteral("Clear Plot"));
}

}  // namespace
