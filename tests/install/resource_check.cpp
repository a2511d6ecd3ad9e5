// Copied beside an installed caldrix by check_install.sh: finds the template
// the way the installed program does and prints its path.
//   caldrix-resource-check

#include "ResourcePath.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    const QString template_path = resource_path(QStringLiteral("Assets/ExcelTemplate.xlsx"));
    std::printf("%s\n", qPrintable(template_path));
    if (!QFileInfo(template_path).isFile()) {
        std::fprintf(stderr, "caldrix-resource-check: no template at %s\n", qPrintable(template_path));
        return 1;
    }
    return 0;
}
