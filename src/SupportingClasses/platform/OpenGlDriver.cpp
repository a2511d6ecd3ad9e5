/*
 * Sets the environment variable that Qt's xcb plugin reads at start-up, and supplies the text of
 * the resulting warning.
 */
#include "OpenGlDriver.h"

#include <QByteArray>
#include <QtGlobal>

void leave_opengl_driver_unloaded()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
}

QString unloaded_driver_warning()
{
    return QStringLiteral("QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled");
}
