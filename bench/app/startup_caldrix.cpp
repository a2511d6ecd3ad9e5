#include "ApplicationStart.h"
#include "ChooseDevice.h"
#include "FirstPaint.h"
#include "LoadMainWindow.h"
#include "PortFacility.h"

#include <QApplication>

// The program's own start-up, as its entry does it, until the chooser window
// is first painted.
int main(int argc, char** argv)
{
    prepare_qt_start();
    QApplication app(argc, argv);
    finish_application_setup();

    const QtSerialPortFacility ports;
    const SystemClock clock;
    ChooseDevice chooser(&app, running_system(ports, clock));
    FirstPaintExit first_paint;
    chooser.window->installEventFilter(&first_paint);
    return QApplication::exec();
}
