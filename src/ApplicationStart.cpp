#include "ApplicationStart.h"

#include "COMportConnection.h"
#include "CommandLine.h"
#include "DescriptorLimit.h"
#include "DesktopNotifier.h"
#include "ExtensionIconStyle.h"
#include "JournalStore.h"
#include "LoadMainWindow.h"
#include "OpenGlDriver.h"
#include "PortFacility.h"
#include "PublishingService.h"
#include "RecoveryDialog.h"
#include "ResourceImages.h"
#include "RichTextHeights.h"
#include "SensorSettings.h"
#include "SysfsPortFacility.h"
#include "TerminationSignals.h"
#include "WindowSystemStart.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

void prepare_qt_start()
{
    raise_descriptor_limit();
    if (running_os_kind() == OsKind::Posix)
        qputenv("QT_MAC_WANTS_LAYER", "1");
    leave_opengl_driver_unloaded();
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

std::unique_ptr<QApplication> start_application(int& argc, char** argv)
{
    const QStringList arguments = arguments_of(argc, argv);
    const DisplayEnvironment environment = current_display_environment();
    if (const std::optional<EarlyExit> exit = missing_display(arguments, environment)) {
        print_early_exit(*exit, stdout, stderr);
        return nullptr;
    }
    prepare_qt_start();
    std::unique_ptr<QApplication> app;
    {
        const WindowSystemStartGuard guard(unreachable_display_line(arguments, environment),
                                           {unloaded_driver_warning()});
        app = std::make_unique<QApplication>(argc, argv);
    }
    finish_application_setup();
    return app;
}

int run_caldrix(int argc, char** argv, const std::function<void(ChooseDevice&)>& before_loop,
                const SerialPortFacility* ports)
{
    if (const std::optional<EarlyExit> exit = answer_command_line(arguments_of(argc, argv)))
        return print_early_exit(*exit, stdout, stderr);
    const std::unique_ptr<QApplication> app = start_application(argc, argv);
    if (!app)
        return 1;

    const std::unique_ptr<SerialPortFacility> system_ports =
        ports ? nullptr : system_port_facility(COMportConnection::sensor_vid, COMportConnection::sensor_pid);
    const SystemClock clock;
    JournalStore journals(default_journal_folder());
    // Made before the chooser, whose windows hand it their readings until they close.
    const std::unique_ptr<PublishingService> publishing =
        publishing_from_settings(sensor_settings_path(), default_outbox_folder());
    ChooserPlatform platform = running_system(ports ? *ports : *system_ports, clock);
    platform.journals = &journals;
    UserSettingsAndDesktop user;
    user.hand_to(platform);
    platform.publishing = publishing.get();
    platform.settings_path = sensor_settings_path();
    ChooseDevice chooser(app.get(), platform);
    if (before_loop)
        before_loop(chooser);
    const int status = run_chooser(chooser, journals);
    // The windows are closed: the broker hears of every sensor and of the program going.
    if (publishing)
        publishing->say_goodbye();
    return status;
}

UserSettingsAndDesktop::UserSettingsAndDesktop()
    : settings_(open_sensor_settings(sensor_settings_path()))
    , sensor_settings_(std::make_unique<SensorSettingsStore>(*settings_, std::cerr))
    , notifier_(std::make_unique<DesktopNotifier>([] { return QDBusConnection::sessionBus(); }))
{
}

UserSettingsAndDesktop::~UserSettingsAndDesktop() = default;

void UserSettingsAndDesktop::hand_to(ChooserPlatform& platform)
{
    platform.settings = settings_.get();
    platform.sensor_settings = sensor_settings_.get();
    platform.notifier = notifier_.get();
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
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &chooser, &ChooseDevice::session_commits_data);
    // The scan reads every journal left behind through once (a week of rows
    // is a hundred megabytes); on a thread of its own the chooser answers
    // meanwhile. The offer comes once it is done, unless the program ended.
    std::thread scanning([&chooser, &journals] {
        // On a busy machine the chooser's thread comes first.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        auto scan = std::make_shared<OrphanScan>(journals.find_orphans());
        QMetaObject::invokeMethod(
            &chooser,
            [&chooser, scan] {
                offer_orphaned_recordings(chooser.window.get(), std::move(*scan), chooser.platform.os_kind,
                                          chooser.platform.clock);
            },
            Qt::QueuedConnection);
    });
    const int status = QApplication::exec();
    scanning.join();
    return status;
}
