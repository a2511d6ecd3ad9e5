// Makes the hicolor theme icons from the product icon at build time, so they
// never drift from the icon compiled into the program.
//   make_icons <icon file> <hicolor folder> <icon name> <size>...
// writes <hicolor folder>/<size>x<size>/apps/<icon name>.png for each size.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "make_icons: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5)
        return fail(QStringLiteral("usage: make_icons <icon file> <hicolor folder> <icon name> <size>..."));

    QImageReader reader(arguments.at(1));
    const QImage source = reader.read();
    if (source.isNull())
        return fail(arguments.at(1) + QStringLiteral(": ") + reader.errorString());
    // Theme icons are square; stretching a wide picture would distort it.
    if (source.width() != source.height())
        return fail(arguments.at(1) + QStringLiteral(": the icon is not square"));

    const QDir hicolor(arguments.at(2));
    for (const QString& size_text : arguments.mid(4)) {
        bool is_number = false;
        const int size = size_text.toInt(&is_number);
        if (!is_number || size <= 0 || size > source.width())
            return fail(QStringLiteral("no icon of size %1 can be made from %2").arg(size_text, arguments.at(1)));
        const QString folder = hicolor.filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString file = QDir(folder).filePath(arguments.at(3) + QStringLiteral(".png"));
        const QImage icon = source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !icon.save(file, "PNG"))
            return fail(QStringLiteral("cannot write ") + file);
    }
    return 0;
}
