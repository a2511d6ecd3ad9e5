#include <QApplication>
#include <QMainWindow>
#include <QTimer>

// The yardstick: a bare window built the same way, shown, then the program ends
// at the first turn of its event loop.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
