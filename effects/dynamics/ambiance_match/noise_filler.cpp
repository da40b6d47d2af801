/*
 * Swaps single bins of a programme spectrum for noise drawn from learnt statistics. Replace walks
 * the bins upwards; a bin whose drawn magnitude wins moves from the programme's magnitudes to
 * those of the fill, and both sets go back into spectra at the end. Scratch vectors and generators
 * are members, so calls on one instance must not overlap.
 */
#include "effects/dynamics/ambiance_match/noise_filler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/numeric/vector_math.h"
#include "sonavex/params/ambiance_match.h"

namespace sonavex::ambiance {

float NoiseFiller::DrawMagnitude(const BinStatistics& bin) {
    constexpr int kMostDraws = 100;
    constexpr float kMostDeviations = 2.0f;
    // Without a spread, or for a steady bin, the level is used as it stands and no random number
    // is consumed.
    if (bin.tonal || bin.spread <= 0.0f) return bin.level;
    for (int draw = 0; draw < kMostDraws; ++draw) {
        const float deviations = m_normal(m_generator);
        if (std::abs(deviations) <= kMostDeviations) return bin.level + deviations * bin.spread;
    }
    return bin.level;
}

float NoiseFiller::RandomPhase() {
    constexpr float kPi = std::numbers::pi_v<float>;
    constexpr float kStepsPerRadian = Random15::kMax / (2.0f * kPi);
    const float phase = static_cast<float>(m_phaseGenerator.Next()) / kStepsPerRadian - kPi;
    return std::abs(phase) <= kPi ? phase : 0.0f;
}

void NoiseFiller::Replace(std::span<const BinStatistics> bins, float gain,
                          std::span<float> programme, std::span<float> fill) {
    numeric::Magnitude(programme, m_keptMagnitudes);
    std::ranges::fill(m_fillMagnitudes, 0.0f);
    for (std::size_t k = 0; k < bins.size(); ++k) {
        if (bins[k].level == params::ambiance_match::kToneLevel) continue;
        const float magnitude = DrawMagnitude(bins[k]);
        // The gain takes no part in this test. With a spread of 0.1 and 0.45 in the programme, a
        // draw of 0.6 replaces the bin and one of 0.5 does not.
        if (magnitude <= m_keptMagnitudes[k] + bins[k].spread) continue;
        m_fillMagnitudes[k] = magnitude * gain;
        m_fillPhases[k] = RandomPhase();
        m_keptMagnitudes[k] = 0.0f;
        // Bin k - 1 is already decided, so this changes its output alone; bin 0 instead halves bin
        // 1 before that is compared.
        m_keptMagnitudes[k == 0 ? 1 : k - 1] *= 0.5f;  // softens the edge of the hole
    }
    numeric::ImposeMagnitudes(m_keptMagnitudes, programme);
    numeric::PolarToCartesian(m_fillMagnitudes, m_fillPhases, fill);
}

}  // namespace sonavex::ambiance
