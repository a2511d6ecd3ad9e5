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

        reference operator*() const { return *m_row; }
        pointer operator->() const { return m_row; }

        const_iterator& operator++()
        {
            if (++m_row == m_chunk->data() + m_chunk->size() && m_chunk != m_last_chunk) {
                ++m_chunk;
                m_row = m_chunk->data();
            }
            return *this;
        }

        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }

        bool operator==(const const_iterator& other) const { return m_row == other.m_row; }
        bool operator!=(const const_iterator& other) const { return m_row != other.m_row; }

    private:
        friend class RecordedRows;
        using Chunk = std::vector<RecordedRow>;

        const_iterator(const Chunk* chunk, const Chunk* last_chunk, const RecordedRow* row)
            : m_chunk(chunk), m_last_chunk(last_chunk), m_row(row)
        {
        }

        const Chunk* m_chunk = nullptr;
        const Chunk* m_last_chunk = nullptr;
        const RecordedRow* m_row = nullptr;
    };

    template <typename... Args>
    void emplace_back(Args&&... args)
    {
        if (m_chunks.empty() || m_chunks.back().size() == chunk_rows) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(chunk_rows);
        }
        m_chunks.back().emplace_back(std::forward<Args>(args)...);
        ++m_size;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const RecordedRow& operator[](std::size_t index) const { return m_chunks[index / chunk_rows][index % chunk_rows]; }
    const RecordedRow& front() const { return m_chunks.front().front(); }
    const RecordedRow& back() const { return m_chunks.back().back(); }

    const_iterator begin() const
    {
        return empty() ? const_iterator() : const_iterator(&m_chunks.front(), &m_chunks.back(), m_chunks.front().data());
    }

    const_iterator end() const
    {
        return empty() ? const_iterator()
                       : const_iterator(&m_chunks.back(), &m_chunks.back(), m_chunks.back().data() + m_chunks.back().size());
    }

private:
    static constexpr std::size_t chunk_rows = 4096;
    std::vector<std::vector<RecordedRow>> m_chunks;
    std::size_t m_size = 0;
};
