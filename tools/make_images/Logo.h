#pragma once

#include <QImage>

// The maker's logo: the emblem beside the word "Caldrix", on transparency,
// drawn at 1013 × 291.
QImage draw_logo();

// The chooser's logo label is 311 × 91 and stretches its picture to fit.
constexpr QSize logo_shown_size(311, 91);

// The logo as the label shows the drawing: stretched the way a label scales
// its pixmap. Stored at that size, it is neither decoded large nor scaled at
// start-up.
QImage logo_as_shown();
