/*
 * Draws the whole image collection in memory and returns each picture as a file name with its
 * finished bytes.
 */
#include "ImageSet.h"

#include "ActionIcons.h"
#include "IcoContainer.h"
#include "InfoSign.h"
#include "Logo.h"
#include "ProductIcon.h"

#include <QBuffer>

namespace {

QByteArray png_bytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

std::vector<ImageFile> make_image_set()
{
    // The icon container declares 256 x 256 whatever it is given, so draw_product_icon has to
    // return a picture of that size.
    return {
        {QStringLiteral("Qorin_Logo_Transparent_TextRemoved_smaller.png"), png_bytes(logo_as_shown())},
        {QStringLiteral("qorinicon_Dtd_icon.ico"), ico_with_one_png_entry(png_bytes(draw_product_icon()))},
        {QStringLiteral("info.svg"), info_sign_svg()},
        {QStringLiteral("filesave.png"), png_bytes(draw_floppy_disk())},
        {QStringLiteral("baseline_delete_outline_black_18dp.png"), png_bytes(draw_trash_can())},
    };
}
