#pragma once

#include <QImage>

// A fully transparent RGBA image whose stored resolution does not depend on the screen.
QImage transparent_canvas(QSize size);
