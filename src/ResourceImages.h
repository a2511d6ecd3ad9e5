#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Compiled-in images read as the PNGs they are. Left to guess a format, Qt's
// image reader first loads every image-format plugin installed to ask each
// whether it reads the data, which is most of a start-up's image cost.
QPixmap png_resource(const QString& path);

// The product icon: an .ico holding one PNG entry, read as that PNG (Qt's
// ICO reader would guess the entry's format).
QIcon product_icon();
