#include "LoadDeviceWindow.h"

LoadDeviceWindow::LoadDeviceWindow()
{
    ui.setupUi(this);
}
