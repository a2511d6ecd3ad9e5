/*
 * Builds the form, then scales it for the screen's DPI.
 */
#include "LoadDeviceWindow.h"

#include "FormScale.h"

LoadDeviceWindow::LoadDeviceWindow()
{
    ui.setupUi(this);
    scale_form(*this, form_scale_for(logicalDpiY(), font().pointSizeF()));
}
