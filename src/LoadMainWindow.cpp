#include "LoadMainWindow.h"

#include "FormScale.h"
#include "ResourceImages.h"

// The icon and the logo are set here rather than in the form, so they are
// read as the PNGs they are (see ResourceImages.h).
LoadMainWindow::LoadMainWindow()
{
    ui.setupUi(this);
    setWindowIcon(product_icon());
    ui.label_2->setPixmap(png_resource(QStringLiteral(":/logo/Qorin_Logo_Transparent_TextRemoved_smaller.png")));
    scale_form(*this, form_scale_for(logicalDpiY(), font().pointSizeF()));
}
