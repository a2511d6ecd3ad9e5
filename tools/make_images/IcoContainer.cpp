#include "IcoContainer.h"

#include <QDataStream>

QByteArray ico_with_one_png_entry(const QByteArray& png_256)
{
    constexpr quint32 header_and_directory_size = 6 + 16;
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(1);  // reserved, type icon, one entry
    // Width and height 0 mean 256; no palette; one plane; 32 bits per pixel.
    out << quint8(0) << quint8(0) << quint8(0) << quint8(0) << quint16(1) << quint16(32);
    out << quint32(png_256.size()) << header_and_directory_size;
    ico.append(png_256);
    return ico;
}
