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
      m_sumRe(bins),
      m_sumIm(bins),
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
        const bool both = kept && lastWasKept;
        lastWasKept = kept;
        const std::span<const float> a = Row(re, f, m_bins), b = Row(im, f, m_bins);
        const std::span<const float> c = Row(re, f - 1, m_bins), d = Row(im, f - 1, m_bins);
        const std::span<float> turnRe = Row(m_turnRe, f, m_bins), turnIm = Row(m_turnIm, f, m_bins);
        for (std::size_t k = 0; k < m_bins; ++k) {
            // This frame times the conjugate of the last, and by (-1)^k.
            const float sign = k % 2 == 0 ? 1.0f : -1.0f;
            const float zRe = sign * (a[k] * c[k] + b[k] * d[k]);
            const float zIm = sign * (b[k] * c[k] - a[k] * d[k]);
            const float length = std::sqrt(zRe * zRe + zIm * zIm);
            const bool usable = both && length > 0.0f;
            turnRe[k] = usable ? zRe / length : 0.0f;
            turnIm[k] = usable ? zIm / length : 0.0f;
        }
    }
}

void PhaseSteadiness::AverageTurns() {
    // A window of frames f - 7 .. f + 8, cut to the block, slides along.
    std::ranges::fill(m_sumRe, 0.0f);
    std::ranges::fill(m_sumIm, 0.0f);
    const auto add = [&](std::size_t frame, float sign) {
        const std::span<const float> turnRe = Row(m_turnRe, frame, m_bins);
        const std::span<const float> turnIm = Row(m_turnIm, frame, m_bins);
        for (std::size_t k = 0; k < m_bins; ++k) {
            m_sumRe[k] += sign * turnRe[k];
            m_sumIm[k] += sign * turnIm[k];
        }
    };
    std::size_t first = 1, end = 1;
    for (std::size_t f = 0; f < m_frames; ++f) {
        for (; end < std::min(m_frames, f + kFramesAfter + 1); ++end) add(end, 1.0f);
        for (; first + kFramesBefore < f; ++first) add(first, -1.0f);
        const float scale = 1.0f / static_cast<float>(end - first);
        const std::span<float> steadiness = Row(m_steadiness, f, m_bins);
        for (std::size_t k = 0; k < m_bins; ++k)
            steadiness[k] = scale * std::sqrt(m_sumRe[k] * m_sumRe[k] + m_sumIm[k] * m_sumIm[k]);
    }
}

}  // namespace sonavex::models
