#pragma once

#include <QImage>

// Black outline symbols on transparency for the device window's flat buttons.
QImage draw_floppy_disk();  // 24 x 24
QImage draw_trash_can();    // 36 x 36
