// Saves a sample recording through a template: save_sample_workbook <template> <out.xlsx> <rows>
#include "TemplateWorkbook.h"
#include "WorkbookFixtures.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: save_sample_workbook <template> <out.xlsx> <rows>\n";
        return 2;
    }
    try {
        const Table table = recording(std::stoul(argv[3]));
        TableRows rows(table, temperature_axis(table));
        TemplateWorkbook workbook = TemplateWorkbook::open(argv[1]);
        workbook.select_sheet("TempData");
        workbook.set_cell("B1", std::string("206A3B5C5041"));
        workbook.set_cell("D1", std::string("sample recording"));
        workbook.append_rows(rows);
        workbook.save(argv[2]);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
