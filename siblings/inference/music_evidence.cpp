/*
 * Rates each bin from 0 to 1 for music by two signs at its quiet moments: how steadily its phase
 * turns, and the correlation found by `m_coModulation`. Update averages the steadiness, then puts
 * both signs on ramps; the steady part is also kept alone for TonalShare, which therefore speaks
 * of the last update.
 */
#include "siblings/inference/music_evidence.h"

#include <algorithm>

#include "siblings/inference/statistics.h"

namespace sonavex::models {

MusicEvidence::MusicEvidence(std::size_t bins)
    : m_bins(bins),
      m_coModulation(bins),
      m_steadinessSum(bins),
      m_quietCount(bins),
      m_steadiness(bins),
      m_tonal(bins),
      m_music(bins) {}

void MusicEvidence::Update(std::span<const float> powers, std::span<const float> steadiness,
                           std::span<const float> quiet) {
    EstimateSteadiness(powers, steadiness, quiet);
    m_coModulation.Update(powers, quiet);

    // Noise reads about 0.25 and no correlation; music clearly more of either.
    constexpr float kNoiseSteadiness = 0.27f, kSteadinessSpan = 0.06f;
    constexpr float kNoiseCorrelation = 0.03f, kCorrelationSpan = 0.09f;
    const std::span<const float> correlation = m_coModulation.Correlation();
    for (std::size_t k = 0; k < m_bins; ++k) {
        // This ramp runs from 0.27 to 0.33, so a steadiness of 0.30 gives 0.5; that of the
        // correlation runs from 0.03 to 0.12.
        const float tonal = (m_steadiness[k] - kNoiseSteadiness) / kSteadinessSpan;
        const float together = (correlation[k] - kNoiseCorrelation) / kCorrelationSpan;
        m_tonal[k] = std::clamp(tonal, 0.0f, 1.0f);
        // Either sign is enough: the weaker one takes nothing from the stronger.
        m_music[k] = std::clamp(std::max(tonal, together), 0.0f, 1.0f);
    }
}

float MusicEvidence::TonalShare(std::span<const float> noise) const {
    double tonal = 0.0, all = 0.0;
    for (std::size_t k = 0; k < m_bins; ++k) {
        tonal += static_cast<double>(noise[k]) * m_tonal[k];
        all += noise[k];
    }
    // A mean weighted by power: powers 3 and 1 in bins rated 1 and 0 give 0.75. Noise that is zero
    // throughout gives 0.
    return all > 0.0 ? static_cast<float>(tonal / all) : 0.0f;
}

void MusicEvidence::EstimateSteadiness(std::span<const float> powers,
                                       std::span<const float> steadiness,
                                       std::span<const float> quiet) {
    std::ranges::fill(m_steadinessSum, 0.0f);
    std::ranges::fill(m_quietCount, 0.0f);
    for (std::size_t r = 0; r < powers.size() / m_bins; ++r) {
        const std::span<const float> power = Row(powers, r, m_bins);
        const std::span<const float> rowSteadiness = Row(steadiness, r, m_bins);
        for (std::size_t k = 0; k < m_bins; ++k) {
            if (power[k] > quiet[k]) continue;
            m_steadinessSum[k] += rowSteadiness[k];
            m_quietCount[k] += 1.0f;
        }
    }
    // From here on the sums hold means; a bin without a quiet frame gets 0 instead of a division
    // by zero.
    for (std::size_t k = 0; k < m_bins; ++k)
        m_steadinessSum[k] = m_quietCount[k] > 0.0f ? m_steadinessSum[k] / m_quietCount[k] : 0.0f;
    // The lowest bins take in the leakage of 0 Hz, which turns steadily in coloured noise.
    m_steadinessSum[0] = m_steadinessSum[1] = m_steadinessSum[2];
    // Smoothing comes after the lowest bins are replaced, so that their leakage does not spread to
    // the bins above.
    MovingMean(m_steadinessSum, 3, m_steadiness);
}

}  // namespace sonavex::models
