#pragma once

#include <QByteArray>

// A Windows icon file holding one 256 x 256, 32 bits-per-pixel entry stored as PNG data.
QByteArray ico_with_one_png_entry(const QByteArray& png_256);
