#include "ApplicationStart.h"
#include "ChooseDevice.h"
#include "PortFacility.h"

#include <QApplication>

int main(int argc, char** argv)
{
    prepare_qt_start();
    QApplication app(argc, argv);
    finish_application_setup();

    const QtSerialPortFacility ports;
    const SystemClock clock;
    ChooseDevice chooser(&app, running_system(ports, clock));
    return QApplication::exec();
}
