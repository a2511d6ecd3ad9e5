#include "LoadMainWindow.h"

#include <QImageReader>

namespace {

// Read as the PNG it is: left to guess, Qt's image reader would first load
// every image-format plugin installed to ask each whether it reads the file.
QPixmap png_resource(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

}  // namespace

LoadMainWindow::LoadMainWindow()
{
    ui.setupUi(this);
    ui.label_2->setPixmap(png_resource(QStringLiteral(":/logo/Qorin_Logo_Transparent_TextRemoved_smaller.png")));
}
