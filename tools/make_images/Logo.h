#pragma once

#include <QImage>

// The maker's logo: the emblem beside the word "Caldrix", on transparency.
QImage draw_logo();
