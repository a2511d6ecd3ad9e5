/*
 * Stores recorded rows in a vector of vectors and lets callers append, index or walk them. Every
 * chunk but the last holds exactly chunk_rows rows, so indexing is a plain division and the
 * iterator can step from chunk to chunk. Rows are handed out read-only. An iterator points into
 * the table of chunks, which may move when a chunk is added, so take new iterators after an
 * append.
 */
#pragma once

#include "RecordedRow.h"

#include <cstddef>
#include <iterator>
#include <vector>

// A recording's rows, kept in chunks of fixed size. Appending never copies
// rows already held (a recording grows without limit), and each chunk is
// long enough that the thinning streams through memory instead of hopping
// between small blocks scattered over the heap.
class RecordedRows {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RecordedRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const RecordedRow*;
        using reference = const RecordedRow&;

        const_iterator() = default;

        reference operator*() const { return *row_; }
        pointer operator->() const { return row_; }

        // At the end of a chunk this goes on to the first row of the next, but in the last chunk
        // it stays one past the last row, the position end() holds. With 4097 rows, the step after
        // row 4095 lands on the second chunk's single row, and the next step equals end().
        const_iterator& operator++()
        {
            if (++row_ == chunk_->data() + chunk_->size() && chunk_ != last_chunk_) {
                ++chunk_;
                row_ = chunk_->data();
            }
            return *this;
        }

        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }

        // The row's address is enough to tell positions apart. Two default iterators are both null
        // and so equal, which ends a loop over an empty recording at once.
        bool operator==(const const_iterator& other) const { return row_ == other.row_; }
        bool operator!=(const const_iterator& other) const { return row_ != other.row_; }

    private:
        friend class RecordedRows;
        using Chunk = std::vector<RecordedRow>;

        const_iterator(const Chunk* chunk, const Chunk* last_chunk, const RecordedRow* row)
            : chunk_(chunk)
            , last_chunk_(last_chunk)
            , row_(row)
        {
        }

        const Chunk* chunk_ = nullptr;
        const Chunk* last_chunk_ = nullptr;
        const RecordedRow* row_ = nullptr;
    };

    template <typename... Args> void emplace_back(Args&&... args)
    {
        if (chunks_.empty() || chunks_.back().size() == chunk_rows) {
            chunks_.emplace_back();
            // Reserving the whole chunk up front means its rows never move as it fills. When the
            // outer vector grows, it moves the chunks' handles and not their rows, so references
            // to rows stay good.
            chunks_.back().reserve(chunk_rows);
        }
        chunks_.back().emplace_back(std::forward<Args>(args)...);
        ++size_;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Index 5000 gives chunk 5000 / 4096 = 1 and row 904 in it. The index must be below size(),
    // and front() and back() need at least one row; none of them checks.
    const RecordedRow& operator[](std::size_t index) const { return chunks_[index / chunk_rows][index % chunk_rows]; }
    const RecordedRow& front() const { return chunks_.front().front(); }
    const RecordedRow& back() const { return chunks_.back().back(); }

    const_iterator begin() const
    {
        return empty() ? const_iterator() : const_iterator(&chunks_.front(), &chunks_.back(), chunks_.front().data());
    }

    const_iterator end() const
    {
        return empty()
            ? const_iterator()
            : const_iterator(&chunks_.back(), &chunks_.back(), chunks_.back().data() + chunks_.back().size());
    }

private:
    static constexpr std::size_t chunk_rows = 4096;
    std::vector<std::vector<RecordedRow>> chunks_;
    std::size_t size_ = 0;
};
