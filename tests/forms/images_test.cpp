// The compiled-in images: each path loads at its size and format, paths are case-sensitive,
// and the committed files are exactly what the generator draws.
#include "ImageSet.h"
#include "Logo.h"
#include "ResourceImages.h"
#include "register_images.h"

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Checks the compiled-in images from several sides: how they load through Qt, what their raw bytes
// say, how the logo looks in a label, and whether the committed files equal the generator's
// output. The table in image_paths drives the loading and letter-case tests, with read_image and
// only_black_ink doing the pixel work. ImagesTest registers the resource collection before the
// first test, since the ":/" paths name nothing until then.
struct ImagePath {
    QString path;
    QSize size;
    bool black_outline;  // only black ink on transparency
};

// Built on the first call and shared afterwards, so the tests that loop over it see the same
// entries.
const std::vector<ImagePath>& image_paths()
{
    static const std::vector<ImagePath> paths = {
        {QStringLiteral(":/logo/Qorin_Logo_Transparent_TextRemoved_smaller.png"), {311, 91}, false},
        {QStringLiteral(":/Icons/qorinicon_Dtd_icon.ico"), {256, 256}, false},
        {QStringLiteral(":/Icons/info.svg"), {24, 24}, true},
        {QStringLiteral(":/Icons/filesave.png"), {24, 24}, true},
        {QStringLiteral(":/Icons/baseline_delete_outline_black_18dp.png"), {36, 36}, true},
    };
    return paths;
}

QImage read_image(const QString& path)
{
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer svg(path);
        // An SVG has no pixels of its own, so it is drawn at the size its document declares.
        QImage image(svg.defaultSize(), QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels; without the fill the corner and ink checks
        // would read garbage.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        return image;
    }
    return QImageReader(path).read();
}

// Passes only if each pixel with some opacity is pure black and at least one is fully opaque, so a
// blank image fails.
bool only_black_ink(const QImage& image)
{
    bool any_ink = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The OR of the channels is zero only when all three are: a faint (0, 0, 1) gives 1
            // and fails. The colour of fully transparent pixels is ignored.
            if (pixel.alpha() > 0 && (pixel.red() | pixel.green() | pixel.blue()) != 0)
                return false;
            any_ink = any_ink || pixel.alpha() == 255;
        }
    return any_ink;
}

// Swaps every letter, so ":/Icons/info.svg" becomes ":/iCONS/INFO.SVG"; digits and punctuation
// stay as they are.
QString with_letter_case_swapped(const QString& path)
{
    QString swapped = path;
    for (QChar& c : swapped)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return swapped;
}

class ImagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { register_images(); }
};

TEST_F(ImagesTest, EachPathLoadsAtItsSizeOnTransparency)
{
    for (const ImagePath& entry : image_paths()) {
        SCOPED_TRACE(qPrintable(entry.path));
        const QImage image = read_image(entry.path);
        // Asserted before the corner pixel is read, because an image that failed to load has no
        // pixels.
        ASSERT_EQ(image.size(), entry.size);
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "corner not transparent";
        EXPECT_FALSE(QIcon(entry.path).pixmap(entry.size).isNull());
        if (entry.black_outline) {
            EXPECT_TRUE(only_black_ink(image));
        }
    }
}

TEST_F(ImagesTest, BitmapsAreEightBitRgbaPngsAndTheIconFileHoldsOneSuch256Entry)
{
    for (const QString& path :
         {QStringLiteral(":/logo/Qorin_Logo_Transparent_TextRemoved_smaller.png"),
          QStringLiteral(":/Icons/filesave.png"), QStringLiteral(":/Icons/baseline_delete_outline_black_18dp.png")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        // The 8-byte signature, the chunk's length and type (8) and the width and height (8) fill
        // bytes 0 to 23, which puts bit depth at 24 and colour type at 25.
        const QByteArray header = file.read(26);
        EXPECT_TRUE(header.startsWith("\x89PNG")) << qPrintable(path);
        EXPECT_EQ(header.at(24), 8) << "bit depth of " << qPrintable(path);
        EXPECT_EQ(header.at(25), 6) << "colour type RGBA of " << qPrintable(path);
    }

    QFile ico(QStringLiteral(":/Icons/qorinicon_Dtd_icon.ico"));
    ASSERT_TRUE(ico.open(QIODevice::ReadOnly));
    const QByteArray bytes = ico.readAll();
    // A 6-byte icon header and one 16-byte entry make 22, and the PNG header checked below needs
    // 26 more. This keeps the fixed offsets within the data.
    ASSERT_GE(bytes.size(), 22 + 26);
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1) << "type icon";
    EXPECT_EQ(u16(4), 1) << "entries";
    // The entry has a single byte for each dimension, and the format writes 256 as 0.
    EXPECT_EQ(bytes.at(6), 0) << "width 256";
    EXPECT_EQ(bytes.at(7), 0) << "height 256";
    EXPECT_EQ(u16(12), 32) << "bits per pixel";
    // Offset 14 holds the image's length and 18 its position; together they must reach exactly the
    // last byte, leaving nothing after the image.
    EXPECT_EQ(u32(14) + u32(18), quint32(bytes.size())) << "entry runs to the end of the file";
    const QByteArray png = bytes.mid(int(u32(18)));
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(png.at(25), 6) << "colour type RGBA";
    EXPECT_EQ(QImageReader(ico.fileName()).imageCount(), 1);
}

TEST_F(ImagesTest, InfoSignHasTheDocumentSizeAndViewBox)
{
    QSvgRenderer svg(QStringLiteral(":/Icons/info.svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.defaultSize(), QSize(24, 24));
    EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, 24, 24));
}

TEST_F(ImagesTest, PathInAnotherLetterCaseNamesNothing)
{
    for (const ImagePath& entry : image_paths()) {
        const QString wrong = with_letter_case_swapped(entry.path);
        SCOPED_TRACE(qPrintable(wrong));
        EXPECT_FALSE(QFile::exists(wrong));
        EXPECT_TRUE(QIcon(wrong).pixmap(entry.size).isNull());
        EXPECT_TRUE(QPixmap(wrong).isNull());
    }
    // One letter in the directory name is enough to miss, even with the file name spelled
    // correctly.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/icons/info.svg")));
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/Logo/Qorin_Logo_Transparent_TextRemoved_smaller.png")));
}

// The logo is stored at the size the chooser shows it; the chooser's label
// looks as it did when it stretched the full-size drawing itself.
TEST_F(ImagesTest, StoredLogoLooksAsTheLabelShowedTheFullSizeDrawing)
{
    // Renders a pixmap through a real label, so the scaling compared is the one QLabel performs.
    // grab() works without showing the label, and the common format makes the pixels comparable
    // channel by channel.
    const auto shown_by_label = [](const QPixmap& pixmap) {
        QLabel label;
        label.setScaledContents(true);
        label.setPixmap(pixmap);
        label.setFixedSize(logo_shown_size);
        return label.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    // The drawing as the full-size PNG held it.
    QByteArray full_size_png;
    // Saving and reading back gives the drawing the pixel format a loaded PNG has, rather than the
    // one it was painted in.
    QBuffer buffer(&full_size_png);
    buffer.open(QIODevice::WriteOnly);
    draw_logo().save(&buffer, "PNG");
    const QImage drawn = QImage::fromData(full_size_png, "PNG");
    ASSERT_EQ(drawn.size(), QSize(1013, 291));
    const QImage before = shown_by_label(QPixmap::fromImage(drawn));
    const QImage now = shown_by_label(QPixmap(QStringLiteral(":/logo/Qorin_Logo_Transparent_TextRemoved_smaller.png")));
    ASSERT_EQ(now.size(), before.size());
    int largest_difference = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) {
            const QRgb a = now.pixel(x, y);
            const QRgb b = before.pixel(x, y);
            // Each shift brings one 8-bit channel of the pixel down: 0 is blue, 8 green, 16 red
            // and 24 alpha.
            for (const int shift : {0, 8, 16, 24})
                largest_difference =
                    std::max(largest_difference, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
        }
    // One step in 255 is allowed for rounding, since the two images are scaled at different
    // points.
    EXPECT_LE(largest_difference, 1);
}

// The program reads its product icon and logo as PNGs by name; they come out
// as Qt's own readers give them.
TEST_F(ImagesTest, ImagesReadByNameAreThoseQtReads)
{
    const QImage icon = product_icon().pixmap(QSize(256, 256)).toImage();
    // QImage's comparison also looks at the pixel format, so Qt's reading is converted to that of
    // the pixmap first.
    EXPECT_EQ(icon, QImage(QStringLiteral(":/Icons/qorinicon_Dtd_icon.ico")).convertToFormat(icon.format()));
    const QString logo = QStringLiteral(":/logo/Qorin_Logo_Transparent_TextRemoved_smaller.png");
    const QImage read = png_resource(logo).toImage();
    EXPECT_EQ(read, QImage(logo).convertToFormat(read.format()));
    EXPECT_TRUE(png_resource(QStringLiteral(":/logo/none.png")).isNull());
}

TEST_F(ImagesTest, CommittedImagesAreTheGeneratorsOutput)
{
    // The variable must name the source tree; if it is unset the path begins at "/resources/" and
    // opening the first file fails.
    const QString resources = qEnvironmentVariable("CALDRIX_SOURCE_DIR") + QStringLiteral("/resources/");
    for (const ImageFile& generated : make_image_set()) {
        QFile committed(resources + generated.file_name);
        ASSERT_TRUE(committed.open(QIODevice::ReadOnly)) << qPrintable(committed.fileName());
        // Compared byte for byte, so even a different compression of the same pixels counts as a
        // difference.
        EXPECT_TRUE(committed.readAll() == generated.content)
            << qPrintable(generated.file_name) << " differs: run make_images";
    }
}

}  // namespace
