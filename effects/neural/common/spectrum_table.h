#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "platform/numeric/aligned_vector.h"

namespace sonavex::neural {

/// Rows of equal length, zero at first, each aligned so that a transform can work on it directly.
class SpectrumTable {
public:
    SpectrumTable(std::size_t rows, std::size_t rowLength)
        : m_rows(rows),
          m_rowLength(rowLength),
          m_stride((rowLength + 15) / 16 * 16),
          m_values(rows * m_stride) {}

    std::size_t Rows() const { return m_rows; }

    std::span<float> operator[](std::size_t row) {
        return std::span(m_values).subspan(row * m_stride, m_rowLength);
    }
    std::span<const float> operator[](std::size_t row) const {
        return std::span(m_values).subspan(row * m_stride, m_rowLength);
    }

    void SetRow(std::size_t row, std::span<const float> values) {
        std::ranges::copy(values, (*this)[row].begin());
    }

private:
    std::size_t m_rows;
    std::size_t m_rowLength;
    std::size_t m_stride;
    numeric::AlignedVector<float> m_values;
};

}  // namespace sonavex::neural
