// One save of a recording, timed, with its peak memory above the recording:
//   workbook_save_bench template|xlsxwriter <template.xlsx> <out.xlsx> <rows>
// "template" saves through our template workbook, "xlsxwriter" writes the
// same rows into a fresh workbook with libxlsxwriter in constant_memory mode.
// Prints: writer, rows, seconds, MB of peak resident memory above the rows.
#include "TemplateWorkbook.h"

#include <xlsxwriter.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// As a recording holds its rows: time text, seconds, °C, °F.
struct Reading {
    std::string time;
    double seconds;
    double celsius;
    double fahrenheit;
};

std::vector<Reading> make_recording(std::size_t count)
{
    std::vector<Reading> rows;
    // Growing the vector by reallocation would hold the old and new buffers at once. That would
    // raise the process peak before the save starts and be counted as the save's memory.
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Row 8 gets 0.8 + 0.000001 = 0.800001 s, so most values carry six decimals rather than
        // one.
        const double seconds = static_cast<double>(i) * 0.1 + 0.000001 * static_cast<double>(i % 7);
        const double celsius = 21.0 + 4.0 * std::sin(seconds / 60.0) + 0.01 * static_cast<double>(i % 13);
        // Ten rows share one clock second: row 36,000 gives s = 3600 and the text 01:00:00. The
        // hour wraps after 864,000 rows while the date stays the same, so time texts repeat in
        // longer recordings.
        const std::size_t s = i / 10;
        char time[32];
        std::snprintf(time, sizeof time, "Mar-05-2021 %02zu:%02zu:%02zu", s / 3600 % 24, s / 60 % 60, s % 60);
        rows.push_back({time, seconds, celsius, celsius * 1.8 + 32});
    }
    return rows;
}

// Rows made one at a time as the window's export does.
class RecordingRows final : public RowSource {
public:
    // Keeps a reference and copies no rows, so the vector must outlive this object.
    explicit RecordingRows(const std::vector<Reading>& rows)
        : rows_(rows)
    {
    }
    std::size_t row_count() const override { return rows_.size(); }
    void fill_row(std::size_t index, std::vector<CellValue>& cells) const override
    {
        // The index is not checked; it must be below row_count().
        const Reading& row = rows_[index];
        // The caller's vector may still hold the previous row; clearing drops those cells but
        // keeps the capacity for the next four.
        cells.clear();
        cells.emplace_back(row.time);
        cells.emplace_back(row.seconds);
        cells.emplace_back(row.celsius);
        cells.emplace_back(std::string("\u00b0C"));
    }

private:
    const std::vector<Reading>& rows_;
};

void save_through_template(const std::string& template_path, const std::string& out, const std::vector<Reading>& rows)
{
    // Declared before the workbook and so destroyed after it, which keeps the rows readable until
    // the save is done.
    RecordingRows source(rows);
    TemplateWorkbook workbook = TemplateWorkbook::open(template_path);
    workbook.select_sheet("TempData");
    workbook.set_cell("B1", std::string("206A3B5C5041"));
    workbook.set_cell("D1", std::string("benchmark"));
    workbook.append_rows(source);
    workbook.save(out);
}

void save_with_xlsxwriter(const std::string& out, const std::vector<Reading>& rows)
{
    lxw_workbook_options options = {};
    // In this mode libxlsxwriter keeps only the current row in memory and flushes it when a later
    // one begins, so cells must be written in row order, labels and headers first.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(out.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "TempData");
    worksheet_write_string(sheet, 0, 0, "Serial Number:", nullptr);
    worksheet_write_string(sheet, 0, 1, "206A3B5C5041", nullptr);
    worksheet_write_string(sheet, 0, 2, "Note:", nullptr);
    worksheet_write_string(sheet, 0, 3, "benchmark", nullptr);
    const char* headers[] = {"Time", "Seconds since start", "Temperature", "Unit"};
    for (lxw_col_t column = 0; column < 4; ++column)
        worksheet_write_string(sheet, 1, column, headers[column], nullptr);
    // Rows count from 0 and the labels and headers take 0 and 1, so the first reading lands in
    // sheet row 3.
    lxw_row_t row = 2;
    for (const Reading& reading : rows) {
        worksheet_write_string(sheet, row, 0, reading.time.c_str(), nullptr);
        worksheet_write_number(sheet, row, 1, reading.seconds, nullptr);
        worksheet_write_number(sheet, row, 2, reading.celsius, nullptr);
        worksheet_write_string(sheet, row, 3, "\u00b0C", nullptr);
        ++row;
    }
    // Closing assembles the file and frees the workbook, so neither pointer may be used
    // afterwards.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw std::runtime_error("libxlsxwriter failed");
}

double resident_mb()
{
    long pages = 0;
    long resident = 0;
    // The first field, the total program size, is read only to reach the second, the resident
    // pages. With 4096-byte pages, 25,600 of them give 100 MB.
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peak_resident_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in KiB, as a high-water mark over the whole life of the process. It never
    // falls, so each run times a single save.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: workbook_save_bench template|xlsxwriter <template.xlsx> <out.xlsx> <rows>\n";
        return 2;
    }
    const std::string writer = argv[1];
    const std::vector<Reading> rows = make_recording(std::stoul(argv[4]));
    // Taken once the rows exist, so that their own memory is subtracted from the printed figure.
    const double before = resident_mb();
    const auto start = std::chrono::steady_clock::now();
    try {
        if (writer == "template")
            save_through_template(argv[2], argv[3], rows);
        else
            save_with_xlsxwriter(argv[3], rows);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%s %zu %.3f %.1f\n", writer.c_str(), rows.size(), elapsed.count(), peak_resident_mb() - before);
    return 0;
}
