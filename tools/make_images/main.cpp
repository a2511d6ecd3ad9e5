// Writes the compiled-in images into the given folder:
//   make_images <repo>/resources
#include "ImageSet.h"

#include <QDir>
#include <QFile>
#include <cstdio>

// Returns 2 for a wrong argument count and 1 at the first file whose open or write reports an
// error; files written before that one stay in place.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_images <resources folder>\n");
        return 2;
    }
    const QDir resources(QFile::decodeName(argv[1]));
    for (const ImageFile& file : make_image_set()) {
        QFile out(resources.filePath(file.file_name));
        if (!out.open(QIODevice::WriteOnly) || out.write(file.content) != file.content.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
    }
    return 0;
}
