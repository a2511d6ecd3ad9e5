// Copied beside an installed caldrix by check_install.sh: finds the template
// the way the installed program does, prints its path, and saves a workbook
// from it with the given text in B1 of "TempData", as a save does.
//   caldrix-resource-check <B1 text> <save path>

#include "ResourcePath.h"
#include "TemplateWorkbook.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: caldrix-resource-check <B1 text> <save path>\n");
        return 2;
    }
    const QString template_path = resource_path(QStringLiteral("Assets/ExcelTemplate.xlsx"));
    std::printf("%s\n", qPrintable(template_path));
    if (!QFileInfo(template_path).isFile()) {
        std::fprintf(stderr, "caldrix-resource-check: no template at %s\n", qPrintable(template_path));
        return 1;
    }
    try {
        TemplateWorkbook workbook = TemplateWorkbook::open(template_path.toStdString());
        workbook.select_sheet("TempData");
        workbook.set_cell("B1", arguments.at(1).toStdString());
        workbook.save(arguments.at(2).toStdString());
    } catch (const workbook_error& error) {
        std::fprintf(stderr, "caldrix-resource-check: %s\n", error.what());
        return 1;
    }
    return 0;
}
