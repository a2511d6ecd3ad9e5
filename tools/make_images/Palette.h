#pragma once

#include <QColor>

// The brand colours shared by the logo and the product icon.
inline QColor brand_teal_light()
{
    return QColor(0x17, 0x9A, 0xA3);
}
inline QColor brand_teal_dark()
{
    return QColor(0x0B, 0x55, 0x6B);
}
inline QColor brand_warm()
{
    return QColor(0xF2, 0x6B, 0x3A);
}
inline QColor brand_ink()
{
    return QColor(0x1C, 0x2B, 0x39);
}
