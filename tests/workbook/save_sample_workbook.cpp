// Saves a sample recording through a template: save_sample_workbook <template> <out.xlsx> <rows>.
// Past 250 rows the sensor is away for 12 s after the 250th reading.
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
        constexpr std::size_t before_gap = 250;
        constexpr std::size_t missed = 24;  // readings 0.5 s apart
        const std::size_t count = std::stoul(argv[3]);
        Table table = recording(count > before_gap ? count + missed : count);
        std::vector<std::size_t> stretch_starts;
        if (count > before_gap) {
            table.erase(table.begin() + before_gap, table.begin() + before_gap + missed);
            stretch_starts.push_back(before_gap);
        }
        TableRows rows(table, temperature_axis(table), stretch_starts);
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
