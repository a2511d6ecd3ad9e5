#include "ChooseDevice.h"
#include "PortFacility.h"
#include "Platform.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    if (running_os_kind() == OsKind::Posix)
        qputenv("QT_MAC_WANTS_LAYER", "1");
    Q_INIT_RESOURCE(resource);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Lets desktop shells match the window to the installed desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.caldrix.Caldrix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Icons/qorinicon_Dtd_icon.ico")));

    const QtSerialPortFacility ports;
    const SystemClock clock;
    const ChooserPlatform platform{ports, clock, running_os_kind(), primary_screen_available_size(),
                                   quit_application()};
    ChooseDevice chooser(&app, platform);
    return QApplication::exec();
}
