#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One file of the compiled-in image collection: its name in resources/ and its bytes.
struct ImageFile {
    QString file_name;
    QByteArray content;
};

std::vector<ImageFile> make_image_set();
