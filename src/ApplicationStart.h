#pragma once

#include "ChooseDevice.h"

#include <functional>

// The entry's steps before and after the application object exists, shared
// with the start-up benchmark so both measure the same start.
void prepare_qt_start();          // before the QApplication
void finish_application_setup();  // right after it
ChooserPlatform running_system(const SerialPortFacility& ports, const Clock& clock);

// The program: prepares Qt, makes the chooser on the running system and runs
// the event loop. before_loop, when given, sees the chooser first; ports,
// when given, replace the system's port list (benchmarks on emulated sensors).
int run_caldrix(int argc, char** argv, const std::function<void(ChooseDevice&)>& before_loop = {},
                const SerialPortFacility* ports = nullptr);
