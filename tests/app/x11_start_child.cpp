#include "ApplicationStart.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <cstdio>

// The program's start on a real X server, in a process of its own: the
// application object made as the program makes it and one window shown.
// Prints every OpenGL driver library mapped into the process, one a line.
int main(int argc, char** argv)
{
    const std::unique_ptr<QApplication> app = start_application(argc, argv);
    if (!app)
        return 2;
    QWidget window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 4;
    QSet<QByteArray> drivers;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QByteArray path = line.mid(line.indexOf('/'));
        if (path.contains("_dri.so") || path.contains("libGLX_mesa") || path.contains("libLLVM"))
            drivers.insert(path);
    }
    for (const QByteArray& driver : drivers)
        std::printf("%s\n", driver.constData());
    return 0;
}
