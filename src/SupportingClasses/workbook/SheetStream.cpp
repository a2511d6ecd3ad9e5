/*
 * Feeds a sheet part to libzip piece by piece, at the pace libzip asks for it. Opening the source
 * calls restart, and each read calls produce until pending_ holds enough text, then hands out its
 * front. measure_rows goes over the same rows in a separate pass to find their range, so a source
 * has to give the same rows each time it is asked. A source that throws ends the read with an
 * error, and the exception waits in failure_.
 */
#include "SheetStream.h"

#include <algorithm>
#include <cstring>

std::optional<CellRange> measure_rows(const std::vector<RowSlice>& rows, std::size_t first_row)
{
    const auto has_value = [](const CellValue& value) { return !std::holds_alternative<std::monostate>(value); };
    std::optional<CellRange> range;
    std::vector<CellValue> cells;
    std::size_t row = first_row;
    for (const RowSlice& slice : rows) {
        for (std::size_t index = slice.begin; index < slice.end; ++index, ++row) {
            cells.clear();
            slice.source->fill_row(index, cells);
            const auto last = std::find_if(cells.rbegin(), cells.rend(), has_value);
            // A row without values does not widen the range, yet the loop still counts it, as
            // produce gives it a row number too.
            if (last == cells.rend())
                continue;
            const auto first = std::find_if(cells.begin(), cells.end(), has_value);
            // Columns count from 1. For cells empty, 5, 7, empty the first value has index 1 and
            // gives column 2; the distance from the last value to rend is 3 and gives column 3.
            const CellReference from{row, static_cast<std::size_t>(first - cells.begin()) + 1};
            const CellReference to{row, static_cast<std::size_t>(cells.rend() - last)};
            if (!range) {
                range = CellRange{from, to};
                continue;
            }
            range->first.column = std::min(range->first.column, from.column);
            range->last.column = std::max(range->last.column, to.column);
            range->last.row = row;
        }
    }
    return range;
}

SheetStream::SheetStream(SheetFrame frame, std::vector<RowSlice> rows, std::size_t first_row, CellXmlWriter writer)
    : frame_(std::move(frame))
    , rows_(std::move(rows))
    , first_row_(first_row)
    , writer_(std::move(writer))
{
    zip_error_init(&error_);
}

SheetStream::~SheetStream()
{
    zip_error_fini(&error_);
}

zip_source_t* SheetStream::make_source(zip_t* archive)
{
    // libzip keeps the bare pointer and calls serve with it later, so the stream must stay at its
    // address until then.
    return zip_source_function(archive, &SheetStream::serve, this);
}

zip_int64_t SheetStream::serve(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& stream = *static_cast<SheetStream*>(self);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Starting over on each open lets the part be read more than once from its beginning.
        stream.restart();
        return 0;
    case ZIP_SOURCE_READ:
        return stream.read(static_cast<char*>(data), static_cast<std::size_t>(length));
    // Nothing to release: the stream belongs to its creator, not to the source.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT:
        if (length < sizeof(zip_stat_t))
            return -1;
        // No field is marked as valid, so libzip learns that the size is not known beforehand.
        zip_stat_init(static_cast<zip_stat_t*>(data));
        return sizeof(zip_stat_t);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&stream.error_, data, length);
    case ZIP_SOURCE_SUPPORTS:
        // Seeking is not offered, as rows are made in one direction only; -1 ends the list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&stream.error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

void SheetStream::restart()
{
    pending_ = frame_.head;
    slice_ = 0;
    index_ = rows_.empty() ? 0 : rows_.front().begin;
    row_ = first_row_;
    tail_written_ = false;
}

// Adds the next rows, or the tail after the last; false when all is out.
bool SheetStream::produce()
{
    constexpr std::size_t batch = 64;
    // A turn spent on moving to the next slice counts as well, so a call may add fewer than 64
    // rows, or none, and still return true while slices remain.
    for (std::size_t made = 0; made < batch && slice_ < rows_.size(); ++made) {
        const RowSlice& slice = rows_[slice_];
        if (index_ >= slice.end) {
            if (++slice_ < rows_.size())
                index_ = rows_[slice_].begin;
            continue;
        }
        cells_.clear();
        slice.source->fill_row(index_++, cells_);
        writer_.append_row(pending_, row_++, cells_);
    }
    if (slice_ < rows_.size())
        return true;
    if (tail_written_)
        return false;
    pending_ += frame_.tail;
    tail_written_ = true;
    return true;
}

zip_int64_t SheetStream::read(char* data, std::size_t length)
{
    try {
        // Stops as soon as the request can be met, so pending_ exceeds it by no more than one
        // batch of rows, the head or the tail.
        while (pending_.size() < length && produce()) {
        }
    } catch (...) {
        // Exceptions must not cross libzip; the save rethrows it.
        failure_ = std::current_exception();
        zip_error_set(&error_, ZIP_ER_READ, 0);
        return -1;
    }
    // Once produce has nothing left and pending_ is empty this is 0, which tells libzip that the
    // data has ended.
    const std::size_t count = std::min(length, pending_.size());
    std::memcpy(data, pending_.data(), count);
    pending_.erase(0, count);
    return static_cast<zip_int64_t>(count);
}
