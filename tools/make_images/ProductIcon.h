#pragma once

#include <QImage>

// The product icon: the emblem on a white rounded tile, 256 x 256.
QImage draw_product_icon();
