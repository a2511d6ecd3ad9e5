#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

// The yardstick: a bare window built the same way.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    FirstPaintExit first_paint;
    window.installEventFilter(&first_paint);
    window.show();
    return QApplication::exec();
}
