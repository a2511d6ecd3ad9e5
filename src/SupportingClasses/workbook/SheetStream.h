#pragma once

#include "RowSource.h"
#include "SheetXml.h"
#include "XlsxText.h"

#include <zip.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

// Rows [begin, end) of one source.
struct RowSlice {
    const RowSource* source = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The cells the rows will occupy from first_row on; none when they hold no value.
std::optional<CellRange> measure_rows(const std::vector<RowSlice>& rows, std::size_t first_row);

// Produces a sheet part while libzip compresses it: the frame's head, the
// rows made one at a time from their sources, the frame's tail. Memory stays
// at about one compression block however many rows there are.
class SheetStream {
public:
    SheetStream(SheetFrame frame, std::vector<RowSlice> rows, std::size_t first_row, CellXmlWriter writer);
    ~SheetStream();
    SheetStream(const SheetStream&) = delete;
    SheetStream& operator=(const SheetStream&) = delete;

    // A source reading this stream; the stream must outlive the archive's close.
    zip_source_t* make_source(zip_t* archive);

    // What made a read fail (a row source that threw), if anything.
    std::exception_ptr failure() const { return failure_; }

private:
    static zip_int64_t serve(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t read(char* data, std::size_t length);
    void restart();
    bool produce();

    const SheetFrame frame_;
    const std::vector<RowSlice> rows_;
    const std::size_t first_row_;
    const CellXmlWriter writer_;

    std::string pending_;
    std::size_t slice_ = 0;
    std::size_t index_ = 0;
    std::size_t row_ = 0;
    bool tail_written_ = false;
    std::vector<CellValue> cells_;
    zip_error_t error_;
    std::exception_ptr failure_;
};
