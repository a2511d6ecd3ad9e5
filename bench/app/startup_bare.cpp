#include "FirstPaint.h"
#include "OpenGlDriver.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstring>

// The yardstick: a bare window built the same way. With --stay it stays open
// (the idle peer) instead of ending at its first paint; --poll adds a timer
// that wakes it every 2000 ms and does nothing, the floor of any program
// that must look for sensors that often; --shared-gl sets the one attribute
// the program must set before its application object, which makes Qt create
// an OpenGL context at start; --no-gl loads no OpenGL driver, as the program
// starts (the driver would be loaded for the window otherwise).
int main(int argc, char** argv)
{
    bool stay = false;
    bool poll = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stay") == 0)
            stay = true;
        else if (std::strcmp(argv[i], "--poll") == 0)
            stay = poll = true;
        else if (std::strcmp(argv[i], "--shared-gl") == 0)
            QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        else if (std::strcmp(argv[i], "--no-gl") == 0)
            leave_opengl_driver_unloaded();
    }
    QApplication app(argc, argv);
    QMainWindow window;
    FirstPaintExit first_paint;
    if (!stay)
        window.installEventFilter(&first_paint);
    QTimer poll_timer;
    if (poll)
        poll_timer.start(2000);
    window.show();
    return QApplication::exec();
}
