#pragma once

#include "ChooseDevice.h"

// The entry's steps before and after the application object exists, shared
// with the start-up benchmark so both measure the same start.
void prepare_qt_start();          // before the QApplication
void finish_application_setup();  // right after it
ChooserPlatform running_system(const SerialPortFacility& ports, const Clock& clock);
