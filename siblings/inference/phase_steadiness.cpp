/*
 * Measures how alike the phase turns from frame to frame over a window of frames, for each frame
 * and bin of a block. FindTurns reduces each usable step between two frames to a unit vector, and
 * AverageTurns then takes the length of the mean vector, so it must come second. Each block is
 * treated apart, so the first frame has no turn.
 */
#include "siblings/inference/phase_steadiness.h"

#include <algorithm>
#include <cmath>

#include "siblings/inference/statistics.h"

namespace sonavex::models {

PhaseSteadiness::PhaseSteadiness(std::size_t frames, std::size_t bins)
    : m_frames(frames),
      m_bins(bins),
      m_turnRe(frames * bins),
      m_turnIm(frames * bins),
      m_sumRe(frames),
      m_sumIm(frames),
      m_steadiness(frames * bins) {}

void PhaseSteadiness::Update(std::span<const float> re, std::span<const float> im,
                             std::span<const float> powers) {
    FindTurns(re, im, powers);
    AverageTurns();
}

std::span<const float> PhaseSteadiness::Steadiness(std::size_t frame) const {
    return Row(m_steadiness, frame, m_bins);
}

void PhaseSteadiness::FindTurns(std::span<const float> re, std::span<const float> im,
                                std::span<const float> powers) {
    std::ranges::fill(Row(m_turnRe, 0, m_bins), 0.0f);
    std::ranges::fill(Row(m_turnIm, 0, m_bins), 0.0f);
    bool lastWasKept = WasKept(Row(powers, 0, m_bins));
    for (std::size_t f = 1; f < m_frames; ++f) {
        const bool kept = WasKept(Row(powers, f, m_bins));
        // A frame that was not kept voids two turns, the one into it and the one out of it.
        const bool both = kept && lastWasKept;
        lastWasKept = kept;
        const std::span<const float> a = Row(re, f, m_bins), b = Row(im, f, m_bins);
        const std::span<const float> c = Row(re, f - 1, m_bins), d = Row(im, f - 1, m_bins);
        const std::span<float> turnRe = Row(m_turnRe, f, m_bins), turnIm = Row(m_turnIm, f, m_bins);
        for (std::size_t k = 0; k < m_bins; ++k) {
            // This frame times the conjugate of the last.
            const float zRe = a[k] * c[k] + b[k] * d[k];
            const float zIm = b[k] * c[k] - a[k] * d[k];
            // Dividing by the length leaves only the angle: 2i after 3 gives 6i, hence the turn
            // (0, 1), whatever the two sizes. A zero length has no angle, and its turn is set to
            // zero.
            const float length = std::sqrt(zRe * zRe + zIm * zIm);
            const bool usable = both && length > 0.0f;
            turnRe[k] = usable ? zRe / length : 0.0f;
            turnIm[k] = usable ? zIm / length : 0.0f;
        }
    }
}

void PhaseSteadiness::AverageTurns() {
    for (std::size_t k = 0; k < m_bins; ++k) {
        // The sums are refilled for each bin, so they need room for the frames of one bin only.
        m_sumRe.Assign(m_frames, [&](std::size_t f) { return m_turnRe[f * m_bins + k]; });
        m_sumIm.Assign(m_frames, [&](std::size_t f) { return m_turnIm[f * m_bins + k]; });
        for (std::size_t f = 0; f < m_frames; ++f) {
            // Frame 0 has no turn.
            const Window window = Around(f, kFramesBefore, kFramesAfter, 1, m_frames);
            const double re = m_sumRe.Over(window), im = m_sumIm.Over(window);
            // Equal turns give 1; three one way and one opposite give (3 - 1) / 4 = 0.5. Zero
            // turns still count in the window's size, so they pull the result down.
            m_steadiness[f * m_bins + k] = static_cast<float>(std::sqrt(re * re + im * im) /
                                                              static_cast<double>(window.Size()));
        }
    }
}

}  // namespace sonavex::models
