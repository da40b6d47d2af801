#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "siblings/inference/phase_steadiness.h"
#include "siblings/inference/steady_offset.h"
#include "sonavex/companions/inference.h"

namespace sonavex::models {

/// The frames that tell something, of the present block and of the one before from where the
/// present one starts: their powers, without a constant offset, and their phase steadiness, row
/// after row. Blocks overlap, and each frame is kept once.
class LiveRows {
public:
    static constexpr std::size_t kFrames = dnsgnr::Inference::kFrames;

    /// The next block starts at frame `advance` of the present one.
    LiveRows(std::size_t advance, std::size_t bins);

    /// Forgets the rows of the block before last and adds the present block's, of which `powers`
    /// holds every frame, frames that tell nothing as zeros.
    void Update(std::span<const float> powers, const SteadyOffset<kFrames>& offset,
                const PhaseSteadiness& phase);
    std::size_t Count() const { return m_rows; }
    std::span<const float> Powers() const { return std::span(m_powers).first(m_rows * m_bins); }
    std::span<const float> Steadiness() const {
        return std::span(m_steadiness).first(m_rows * m_bins);
    }
    void Reset();

private:
    std::size_t m_advance;
    std::size_t m_bins;
    std::vector<float> m_powers;
    std::vector<float> m_steadiness;
    std::size_t m_rows = 0;
    std::size_t m_earlierRows = 0;  // the first rows, left by the block before
    std::size_t m_rowsBeforeAdvance = 0;
};

}  // namespace sonavex::models
