#pragma once

#include <QByteArray>

// The info sign as an SVG document: a ring with an "i" in round-capped strokes.
QByteArray info_sign_svg();
