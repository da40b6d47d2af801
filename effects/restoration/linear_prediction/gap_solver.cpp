/*
 * Solves a symmetric system by a Cholesky factorisation that works through panels of rows from the
 * top. Each panel is filled, factorised against the panels above it and used at once for forward
 * substitution; back substitution then runs from the last panel to the first. m_solution holds the
 * right-hand side, the intermediate result and the solution in turn, so the caller's values are
 * written only after success.
 */
#include "effects/restoration/linear_prediction/gap_solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/scratch.h"
#include "platform/numeric/simd.h"

namespace sonavex {
namespace {

/// The columns that are worked on together: four cache lines fill half of the vector registers.
constexpr std::size_t kTileColumns = 4;

/// Subtracts what the `count` finished columns from `own` on contribute to the tile behind them.
/// `partner` points at the tile's own rows of the factor, in the first of those columns.
template <typename T>
[[gnu::always_inline]] inline void UpdateTileOf(T* own, const T* partner, std::size_t count) {
    using Lanes [[gnu::vector_size(32), gnu::may_alias]] = T;
    // Two 32-byte vectors hold 16 floats or 8 doubles, which has to equal GapSolver::kRows, since
    // the pointers step through its panels.
    constexpr std::size_t kRows = 2 * sizeof(Lanes) / sizeof(T);
    Lanes* column = reinterpret_cast<Lanes*>(own);
    // The tile lies directly behind the finished columns, so its start also ends the loop over
    // them.
    Lanes* const tile = column + 2 * count;
    Lanes sums[2 * kTileColumns];
#pragma GCC unroll 8
    for (std::size_t v = 0; v < 2 * kTileColumns; ++v) sums[v] = tile[v];
    for (; column != tile; column += 2, partner += kRows) {
        const Lanes upper = column[0];
        const Lanes lower = column[1];
#pragma GCC unroll 4
        for (std::size_t c = 0; c < kTileColumns; ++c) {
            sums[2 * c] -= partner[c] * upper;
            sums[2 * c + 1] -= partner[c] * lower;
        }
    }
#pragma GCC unroll 8
    for (std::size_t v = 0; v < 2 * kTileColumns; ++v) tile[v] = sums[v];
}

SONAVEX_HOT_LOOP void UpdateTile(float* own, const float* partner, std::size_t count) {
    UpdateTileOf(own, partner, count);
}

SONAVEX_HOT_LOOP void UpdateTile(double* own, const double* partner, std::size_t count) {
    UpdateTileOf(own, partner, count);
}

template <std::size_t kRows, typename T>
void SubtractScaled(const T* __restrict column, T factor, T* __restrict sums) {
    for (std::size_t r = 0; r < kRows; ++r) sums[r] -= factor * column[r];
}

}  // namespace

template <typename T>
bool GapSolver<T>::Solve(std::span<const int32_t> positions, std::span<const T> byLag,
                         std::span<T> values) {
    if (positions.empty()) return true;
    LayOut(positions, static_cast<int32_t>(byLag.size()) - 1);
    m_byLag.assign(byLag.begin(), byLag.end());
    // Every distance beyond the last lag is mapped to this entry. With lags 0 to 4 it has index 5.
    m_byLag.push_back(0);
    m_solution.assign(values.begin(), values.end());
    // The padding unknowns get a right-hand side of 0.
    m_solution.resize(m_positions.size());

    for (std::size_t panel = 0; panel < m_panels.size(); ++panel) {
        FillPanel(panel);
        if (!FactorisePanel(panel)) return false;
        SubstituteForward(panel);
    }
    for (std::size_t panel = m_panels.size(); panel-- > 0;) SubstituteBack(panel);
    std::copy_n(m_solution.begin(), values.size(), values.begin());
    return true;
}

template <typename T>
void GapSolver<T>::LayOut(std::span<const int32_t> positions, int32_t reach) {
    // The unknowns that fill the last panel are out of everyone's reach, and so change nothing.
    m_positions.assign(positions.begin(), positions.end());
    while (m_positions.size() % kRows != 0) m_positions.push_back(m_positions.back() + reach + 1);

    m_panels.clear();
    std::size_t size = 0;
    // Positions increase, so the top row of a panel reaches furthest left and its first column
    // serves the whole panel. For the same reason `first` never has to move back.
    for (std::size_t row = 0, first = 0; row < m_positions.size(); row += kRows) {
        while (m_positions[row] - m_positions[first] > reach) ++first;
        // Rounding down to a whole tile, such as from column 6 to 4, lets FactorisePanel step in
        // tiles that never straddle two panels.
        m_panels.push_back({first - first % kTileColumns, size});
        // A panel ends with its square diagonal block. In float, a panel at row 32 with first
        // column 4 takes (32 + 16 - 4) * 16 = 704 values.
        size += (row + kRows - m_panels.back().firstColumn) * kRows;
    }
    ScratchAnew(m_factor, size);
    ScratchAnew(m_inverseDiagonal, m_positions.size());
}

template <typename T>
void GapSolver<T>::FillPanel(std::size_t panel) {
    const int32_t* rows = &m_positions[panel * kRows];
    const auto outOfReach = static_cast<int32_t>(m_byLag.size()) - 1;
    const std::size_t first = m_panels[panel].firstColumn;
    T* entries = Column(panel, first);
    for (std::size_t column = first; column < (panel + 1) * kRows; ++column, entries += kRows) {
        const int32_t position = m_positions[column];
        // When no row lies before the column and none is further away than the closing zero, the
        // lags can be read without taking absolute values or clamping.
        if (rows[0] >= position && rows[kRows - 1] - position <= outOfReach) {
            const T* lags = &m_byLag[rows[0] - position];
            for (std::size_t r = 0; r < kRows; ++r) entries[r] = lags[rows[r] - rows[0]];
        } else {
            for (std::size_t r = 0; r < kRows; ++r)
                entries[r] = m_byLag[std::min(std::abs(rows[r] - position), outOfReach)];
        }
    }
}

/// Entries above the diagonal are computed along with the rest, but never read.
template <typename T>
bool GapSolver<T>::FactorisePanel(std::size_t panel) {
    const std::size_t first = m_panels[panel].firstColumn;
    for (std::size_t column = first; column < (panel + 1) * kRows; column += kTileColumns) {
        const std::size_t row = column % kRows;
        // The partner is the panel that contains the tile's columns as rows. It starts no later
        // than this one, because first columns never decrease, so it has every column asked for.
        UpdateTile(Column(panel, first), Column(column / kRows, first) + row, column - first);

        T* const tile = Column(panel, column);
        const T* const triangle = Column(column / kRows, column) + row;
        for (std::size_t c = 0; c < kTileColumns; ++c) {
            T* const entries = tile + c * kRows;
            // Columns inside a tile depend on each other, so each one takes in its finished
            // neighbours before it is scaled.
            for (std::size_t k = 0; k < c; ++k)
                SubtractScaled<kRows>(tile + k * kRows, triangle[k * kRows + c], entries);
            if (column / kRows == panel) {
                // Written as a negation so that a NaN pivot is refused too.
                if (!(entries[row + c] > 0)) return false;
                // The reciprocal turns later divisions into products: a pivot of 4 stores 0.5, and
                // the scaling below leaves 2 on the diagonal. Panels further down reuse the stored
                // value.
                m_inverseDiagonal[column + c] = 1 / std::sqrt(entries[row + c]);
            }
            const T scale = m_inverseDiagonal[column + c];
            for (std::size_t r = 0; r < kRows; ++r) entries[r] *= scale;
        }
    }
    return true;
}

template <typename T>
void GapSolver<T>::SubstituteForward(std::size_t panel) {
    const std::size_t top = panel * kRows;
    T sums[kRows];
    std::copy_n(&m_solution[top], kRows, sums);
    const T* entries = Column(panel, m_panels[panel].firstColumn);
    for (std::size_t k = m_panels[panel].firstColumn; k < top + kRows; ++k, entries += kRows) {
        // By now all earlier columns have been subtracted from this row's sum, so the unknown is
        // final. Later subtractions still touch the sum, but it is not used again.
        if (k >= top) m_solution[k] = sums[k - top] * m_inverseDiagonal[k];
        SubtractScaled<kRows>(entries, m_solution[k], sums);
    }
}

template <typename T>
void GapSolver<T>::SubstituteBack(std::size_t panel) {
    const std::size_t top = panel * kRows;
    T solved[kRows];
    // A column of the factor is a row of its transpose, so the block is solved from its last
    // unknown upwards.
    for (std::size_t c = kRows; c-- > 0;) {
        const T* entries = Column(panel, top + c);
        T sum = m_solution[top + c];
        for (std::size_t r = c + 1; r < kRows; ++r) sum -= entries[r] * solved[r];
        m_solution[top + c] = solved[c] = sum * m_inverseDiagonal[top + c];
    }
    // The solved unknowns are now taken out of all earlier ones they reach, which completes those
    // sums before their own panels are solved.
    const T* entries = Column(panel, m_panels[panel].firstColumn);
    for (std::size_t k = m_panels[panel].firstColumn; k < top; ++k, entries += kRows) {
        T sum = 0;
        for (std::size_t r = 0; r < kRows; ++r) sum += entries[r] * solved[r];
        m_solution[k] -= sum;
    }
}

// The member templates are defined here, so only these two types can be linked from elsewhere.
template class GapSolver<float>;
template class GapSolver<double>;

}  // namespace sonavex
