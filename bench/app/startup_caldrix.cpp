#include "ChooseDevice.h"
#include "PortFacility.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

// The program's own start-up, ending at the first turn of the event loop: by
// then the chooser window is shown and its first port search has run.
int main(int argc, char** argv)
{
    qputenv("QT_MAC_WANTS_LAYER", "1");
    Q_INIT_RESOURCE(resource);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Icons/qorinicon_Dtd_icon.ico")));
    const QtSerialPortFacility ports;
    const SystemClock clock;
    const ChooserPlatform platform{ports, clock, running_os_kind(), primary_screen_available_size(),
                                   quit_application()};
    ChooseDevice chooser(&app, platform);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
