/*
 * Checks that leave_opengl_driver_unloaded() sets QT_XCB_GL_INTEGRATION to "none" only when it is
 * unset, and keeps a value the user chose.
 */
#include "OpenGlDriver.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

namespace {

TEST(OpenGlDriver, LeftUnloadedUnlessTheUserChoseAnIntegration)
{
    struct Case {
        const char* before;  // nullptr: not set
        const char* after;
    };
    const Case cases[] = {{nullptr, "none"}, {"xcb_glx", "xcb_glx"}, {"xcb_egl", "xcb_egl"}};
    for (const Case& c : cases) {
        if (c.before)
            qputenv("QT_XCB_GL_INTEGRATION", QByteArray(c.before));
        else
            qunsetenv("QT_XCB_GL_INTEGRATION");
        leave_opengl_driver_unloaded();
        EXPECT_TRUE(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) << (c.before ? c.before : "unset");
        EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray(c.after)) << (c.before ? c.before : "unset");
    }
    // The environment belongs to the whole process, so the last case's value would otherwise reach
    // later tests.
    qunsetenv("QT_XCB_GL_INTEGRATION");
}

}  // namespace
