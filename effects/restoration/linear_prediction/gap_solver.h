#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/numeric/aligned_vector.h"

namespace sonavex {

/// Solves the normal equations of least-squares autoregressive interpolation, in float or double.
///
/// The matrix is M[i][j] = byLag[|positions[i] - positions[j]|], and 0 beyond the last lag. Only
/// the envelope of its lower triangle is stored and factorised (Cholesky), so the cost grows with
/// the square of the number of unknowns within reach of each other, not with the cube of them all.
/// The storage grows on demand and is kept.
template <typename T>
class GapSolver {
public:
    /// `positions` increase, and `values` holds the right-hand side for each; the solution replaces
    /// it. False, with `values` unchanged, when a pivot is not positive.
    [[nodiscard]] bool Solve(std::span<const int32_t> positions, std::span<const T> byLag,
                             std::span<T> values);

private:
    /// The rows are stored in panels, column by column: each column of a panel is a cache line.
    static constexpr std::size_t kRows = 64 / sizeof(T);

    struct Panel {
        std::size_t firstColumn;
        std::size_t offset;
    };

    T* Column(std::size_t panel, std::size_t column) {
        return &m_factor[m_panels[panel].offset + (column - m_panels[panel].firstColumn) * kRows];
    }

    void LayOut(std::span<const int32_t> positions, int32_t reach);
    void FillPanel(std::size_t panel);
    bool FactorisePanel(std::size_t panel);
    void SubstituteForward(std::size_t panel);
    void SubstituteBack(std::size_t panel);

    std::vector<int32_t> m_positions;  // padded to whole panels
    std::vector<T> m_byLag;            // with a closing zero
    std::vector<Panel> m_panels;
    numeric::AlignedVector<T> m_factor;
    std::vector<T> m_inverseDiagonal;
    std::vector<T> m_solution;
};

}  // namespace sonavex
