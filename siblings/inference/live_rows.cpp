/*
 * Packs the powers and phase steadiness of live frames from overlapping blocks into rows without
 * gaps. Row r of both buffers belongs to one frame, and the counts left by one update decide what
 * the next one drops and keeps, so blocks must come in order.
 */
#include "siblings/inference/live_rows.h"

#include <algorithm>

#include "siblings/inference/statistics.h"

namespace sonavex::models {

LiveRows::LiveRows(std::size_t advance, std::size_t bins)
    : m_advance(advance),
      m_bins(bins),
      m_powers((advance + kFrames) * bins),
      m_steadiness((advance + kFrames) * bins) {}

void LiveRows::Update(std::span<const float> powers, const SteadyOffset<kFrames>& offset,
                      const PhaseSteadiness& phase) {
    // Forget the rows that the block before last left, and keep this block's up to the advance.
    const auto carried = static_cast<std::ptrdiff_t>(m_earlierRows * m_bins);
    std::shift_left(m_powers.begin(), m_powers.end(), carried);
    std::shift_left(m_steadiness.begin(), m_steadiness.end(), carried);
    // With 10 earlier rows and 30 before the advance, 10 are dropped and 20 stay, and new rows
    // start at row 20.
    std::size_t rows = m_rowsBeforeAdvance - m_earlierRows;
    m_earlierRows = rows;
    for (std::size_t f = 0; f < kFrames; ++f) {
        if (f == m_advance) m_rowsBeforeAdvance = rows;
        const std::span<float> row = Row(m_powers, rows, m_bins);
        std::ranges::copy(Row(powers, f, m_bins), row.begin());
        // A refused frame does not raise `rows`, so the next frame overwrites its copy.
        if (!KeepIfLive(row)) continue;
        offset.TakeOut(f, row);
        std::ranges::copy(phase.Steadiness(f), Row(m_steadiness, rows, m_bins).begin());
        ++rows;
    }
    m_rows = rows;
}

void LiveRows::Reset() {
    m_rows = 0;
    m_earlierRows = 0;
    m_rowsBeforeAdvance = 0;
}

}  // namespace sonavex::models
