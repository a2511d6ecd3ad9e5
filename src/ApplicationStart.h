#pragma once

#include "ChooseDevice.h"

#include <QApplication>
#include <functional>
#include <memory>

// The entry's steps before and after the application object exists, shared
// with the start-up benchmark so both measure the same start.
void prepare_qt_start();          // before the QApplication; raises the open-files limit
void finish_application_setup();  // right after it
ChooserPlatform running_system(const SerialPortFacility& ports, const Clock& clock);

// What the windows keep and tell beyond themselves, made once for the run:
// the settings file ($XDG_CONFIG_HOME/caldrix/caldrix.conf; a damaged file
// reads as no settings), the sensors' settings in it and desktop
// notifications on the session bus.
class UserSettingsAndDesktop {
public:
    UserSettingsAndDesktop();
    ~UserSettingsAndDesktop();
    // The platform must not outlive this.
    void hand_to(ChooserPlatform& platform);

private:
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<SensorSettingsStore> sensor_settings_;
    std::unique_ptr<DesktopNotifier> notifier_;
};

// Where running recordings are journaled: "recordings" in the user's data folder.
QString default_journal_folder();

// What the program does around its chooser once it is made: offers the
// recordings that an earlier run left unsaved, ends on SIGTERM, SIGINT or
// SIGHUP or at the session's end without asking (the journals of unsaved
// recordings stay for the next start), flushes the journals when the session
// asks to save data, and runs the event loop.
int run_chooser(ChooseDevice& chooser, const JournalStore& journals);

// The application object, made from the command line. When the window system
// cannot be opened, the process says so in one line and ends with status 1,
// from inside when Qt finds it out; none when found out before, said already.
std::unique_ptr<QApplication> start_application(int& argc, char** argv);

// The program: answers the command line, prepares Qt, makes the chooser on the
// running system and runs the event loop. before_loop, when given, sees the
// chooser first; ports, when given, replace the system's port list
// (benchmarks on emulated sensors).
int run_caldrix(int argc, char** argv, const std::function<void(ChooseDevice&)>& before_loop = {},
                const SerialPortFacility* ports = nullptr);
