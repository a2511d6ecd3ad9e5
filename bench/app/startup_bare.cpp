#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>
#include <cstring>

// The yardstick: a bare window built the same way. With --stay it stays open
// (the idle peer) instead of ending at its first paint.
int main(int argc, char** argv)
{
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    QApplication app(argc, argv);
    QMainWindow window;
    FirstPaintExit first_paint;
    if (!stay)
        window.installEventFilter(&first_paint);
    window.show();
    return QApplication::exec();
}
