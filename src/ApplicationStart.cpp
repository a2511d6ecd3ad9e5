#include "ApplicationStart.h"

#include "COMportConnection.h"
#include "ResourceImages.h"
#include "SysfsPortFacility.h"

#include <QApplication>
#include <QIcon>

void prepare_qt_start()
{
    if (running_os_kind() == OsKind::Posix)
        qputenv("QT_MAC_WANTS_LAYER", "1");
    Q_INIT_RESOURCE(resource);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void finish_application_setup()
{
    QApplication::setWindowIcon(product_icon());
    // Lets desktop shells match the window to the installed desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.caldrix.Caldrix"));
}

ChooserPlatform running_system(const SerialPortFacility& ports, const Clock& clock)
{
    return ChooserPlatform{ports, clock, running_os_kind(), primary_screen_available_size(), quit_application()};
}

int run_caldrix(int argc, char** argv, const std::function<void(ChooseDevice&)>& before_loop,
                const SerialPortFacility* ports)
{
    prepare_qt_start();
    QApplication app(argc, argv);
    finish_application_setup();

    const std::unique_ptr<SerialPortFacility> system_ports =
        ports ? nullptr : system_port_facility(COMportConnection::sensor_vid, COMportConnection::sensor_pid);
    const SystemClock clock;
    ChooseDevice chooser(&app, running_system(ports ? *ports : *system_ports, clock));
    if (before_loop)
        before_loop(chooser);
    return QApplication::exec();
}
