#include "ApplicationStart.h"

#include "CommandLine.h"
#include "PortFacility.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

void prepare_qt_start()
{
    if (running_os_kind() == OsKind::Posix)
        qputenv("QT_MAC_WANTS_LAYER", "1");
    Q_INIT_RESOURCE(resource);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void finish_application_setup()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Icons/qorinicon_Dtd_icon.ico")));
    // Lets desktop shells match the window to the installed desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.caldrix.Caldrix"));
}

ChooserPlatform running_system(const SerialPortFacility& ports, const Clock& clock)
{
    return ChooserPlatform{ports, clock, running_os_kind(), primary_screen_available_size(), quit_application()};
}

int run_caldrix(int argc, char** argv, const std::function<void(ChooseDevice&)>& before_loop)
{
    if (const std::optional<EarlyExit> exit = early_exit(arguments_of(argc, argv), current_display_environment())) {
        std::fputs(exit->standard_output.toLocal8Bit().constData(), stdout);
        std::fputs(exit->standard_error.toLocal8Bit().constData(), stderr);
        return exit->status;
    }
    prepare_qt_start();
    QApplication app(argc, argv);
    finish_application_setup();

    const QtSerialPortFacility ports;
    const SystemClock clock;
    ChooseDevice chooser(&app, running_system(ports, clock));
    if (before_loop)
        before_loop(chooser);
    return QApplication::exec();
}
