#include "ChooseDevice.h"
#include "FirstPaint.h"
#include "LoadMainWindow.h"
#include "PortFacility.h"

#include <QApplication>
#include <QIcon>

// The program's own start-up (as its entry does it) until the chooser window
// is first painted.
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
    FirstPaintExit first_paint;
    chooser.window->installEventFilter(&first_paint);
    return QApplication::exec();
}
