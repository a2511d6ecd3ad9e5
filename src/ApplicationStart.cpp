#include "ApplicationStart.h"

#include "COMportConnection.h"
#include "CommandLine.h"
#include "ExtensionIconStyle.h"
#include "JournalStore.h"
#include "LoadMainWindow.h"
#include "PortFacility.h"
#include "RecoveryDialog.h"
#include "ResourceImages.h"
#include "RichTextHeights.h"
#include "SysfsPortFacility.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

void prepare_qt_start()
{
    if (running_os_kind() == OsKind::Posix)
        qputenv("QT_MAC_WANTS_LAYER", "1");
    Q_INIT_RESOURCE(resource);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // At the session's end Qt would close the windows, which asks about
    // unsaved recordings; the program ends keeping their journals instead.
    QGuiApplication::setFallbackSessionManagementEnabled(false);
}

void finish_application_setup()
{
    QApplication::setStyle(new ExtensionIconStyle);
    QApplication::setWindowIcon(product_icon());
    install_rich_text_heights();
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
    if (const std::optional<EarlyExit> exit = early_exit(arguments_of(argc, argv), current_display_environment())) {
        std::fputs(exit->standard_output.toLocal8Bit().constData(), stdout);
        std::fputs(exit->standard_error.toLocal8Bit().constData(), stderr);
        return exit->status;
    }
    prepare_qt_start();
    QApplication app(argc, argv);
    finish_application_setup();

    const std::unique_ptr<SerialPortFacility> system_ports =
        ports ? nullptr : system_port_facility(COMportConnection::sensor_vid, COMportConnection::sensor_pid);
    const SystemClock clock;
    JournalStore journals(default_journal_folder());
    ChooserPlatform platform = running_system(ports ? *ports : *system_ports, clock);
    platform.journals = &journals;
    // $XDG_CONFIG_HOME/caldrix/caldrix.conf; a damaged file reads as no settings.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("caldrix"),
                       QStringLiteral("caldrix"));
    platform.settings = &settings;
    ChooseDevice chooser(&app, platform);
    if (before_loop)
        before_loop(chooser);
    return run_chooser(chooser, journals);
}

QString default_journal_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/recordings");
}

int run_chooser(ChooseDevice& chooser, const JournalStore& journals)
{
    const TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::termination_requested, &chooser,
                     &ChooseDevice::end_keeping_recordings);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &chooser, &ChooseDevice::end_keeping_recordings);
    QTimer::singleShot(0, &chooser, [&] {
        offer_orphaned_recordings(chooser.window.get(), journals, chooser.platform.os_kind, chooser.platform.clock);
    });
    return QApplication::exec();
}
