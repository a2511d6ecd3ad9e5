/*
 * Decodes compiled-in images with a reader pinned to PNG. A PNG resource goes to the decoder
 * whole, while the icon file is first cut down to the one entry its directory points at. A
 * resource that does not open or decode gives a null pixmap or icon, not an error.
 */
#include "ResourceImages.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace {

QPixmap read_png(QIODevice* device)
{
    QImageReader reader(device, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

}  // namespace

QPixmap png_resource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QPixmap();
    return read_png(&file);
}

QIcon product_icon()
{
    QFile file(QStringLiteral(":/Icons/qorinicon_Dtd_icon.ico"));
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    // Header (6 bytes), then the first entry: its size at 8, its offset at 12.
    QByteArray bytes = file.readAll();
    // Six header bytes plus one 16-byte entry make 22, which keeps both reads below in bounds: 6 +
    // 8 = 14 and 6 + 12 = 18.
    if (bytes.size() < 22)
        return QIcon();
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + 14);
    const quint32 offset = qFromLittleEndian<quint32>(bytes.constData() + 18);
    // Subtracting cannot wrap once the offset is known to be inside, while offset + size could. In
    // a 100-byte file an offset of 22 allows a size up to 78.
    if (offset >= quint32(bytes.size()) || size > quint32(bytes.size()) - offset)
        return QIcon();
    QByteArray entry = bytes.mid(int(offset), int(size));
    QBuffer buffer(&entry);
    buffer.open(QIODevice::ReadOnly);
    const QPixmap pixmap = read_png(&buffer);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
