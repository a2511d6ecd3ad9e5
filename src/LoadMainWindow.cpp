#include "LoadMainWindow.h"

LoadMainWindow::LoadMainWindow()
{
    ui.setupUi(this);
}
