#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace sonavex::dehum {

/// The median of everything pushed since it was made or cleared; for an even count, the upper of
/// the two middle values. Clearing keeps the storage for the next run.
class CMedianAccumulator {
public:
    /// `value` may not be NaN.
    void Push(float value) {
        if (m_upper.Empty() || value > m_upper.Top()) {
            m_upper.Push(value);
            if (m_upper.Size() > m_lower.Size() + 1) m_lower.Push(m_upper.Pop());
        } else {
            m_lower.Push(value);
            if (m_lower.Size() > m_upper.Size()) m_upper.Push(m_lower.Pop());
        }
    }
    void Clear() {
        m_lower.Clear();
        m_upper.Clear();
    }

    /// Needs at least one value.
    float Median() const { return m_upper.Top(); }
    std::size_t Count() const { return m_lower.Size() + m_upper.Size(); }

private:
    /// A binary heap whose top comes first in `Order`; unlike a priority queue it can be emptied
    /// without giving up its storage.
    template <typename Order>
    class Heap {
    public:
        bool Empty() const { return m_values.empty(); }
        std::size_t Size() const { return m_values.size(); }
        float Top() const { return m_values.front(); }
        void Push(float value) {
            m_values.push_back(value);
            std::ranges::push_heap(m_values, Order{});
        }
        float Pop() {
            std::ranges::pop_heap(m_values, Order{});
            const float top = m_values.back();
            m_values.pop_back();
            return top;
        }
        void Clear() { m_values.clear(); }

    private:
        std::vector<float> m_values;
    };

    Heap<std::less<>> m_lower;     // its largest on top
    Heap<std::greater<>> m_upper;  // its smallest on top
};

/// For each of a fixed number of rows, the median of every value pushed to it so far, as
/// `CMedianAccumulator` gives it. Each row is kept sorted; the rows take one value each at a time
/// and share pages of a fixed number of columns, so the memory follows the values kept, without
/// slack or copies as it grows, and a pass allocates once every `kColumnsPerPage` pushes.
class CMedianRows {
public:
    explicit CMedianRows(std::size_t rows) : m_rows(rows) {}

    /// One value for each row, none of them NaN.
    void Push(std::span<const float> values) {
        if (m_count % kColumnsPerPage == 0) m_pages.emplace_back(m_rows * kColumnsPerPage);
        for (std::size_t row = 0; row < m_rows; ++row) Insert(row, values[row]);
        ++m_count;
    }

    /// Needs at least one push.
    float Median(std::size_t row) const { return At(row, m_count / 2); }

private:
    static constexpr std::size_t kColumnsPerPage = 64;

    float& At(std::size_t row, std::size_t column) {
        return m_pages[column / kColumnsPerPage][row * kColumnsPerPage + column % kColumnsPerPage];
    }
    float At(std::size_t row, std::size_t column) const {
        return m_pages[column / kColumnsPerPage][row * kColumnsPerPage + column % kColumnsPerPage];
    }

    /// After the last value of the row that is not greater, so that equal values keep their order.
    void Insert(std::size_t row, float value) {
        std::size_t low = 0;
        for (std::size_t high = m_count; low < high;) {
            const std::size_t middle = low + (high - low) / 2;
            if (value < At(row, middle)) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        for (std::size_t column = m_count; column > low; --column)
            At(row, column) = At(row, column - 1);
        At(row, low) = value;
    }

    std::size_t m_rows;
    std::size_t m_count = 0;
    std::vector<std::vector<float>> m_pages;
};

}  // namespace sonavex::dehum
