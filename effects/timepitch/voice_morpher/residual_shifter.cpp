#include "effects/timepitch/voice_morpher/residual_shifter.h"

#include <algorithm>
#include <numbers>

#include "effects/timepitch/voice_morpher/zero_phase_spectrum.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::voice {

ResidualShifter::ResidualShifter(float binHz, std::span<const float> phases)
    : m_binHz(binHz),
      m_phasors(2 * phases.size() + 2),  // the bin at half the sample rate stays empty
      m_sourceBins(phases.size()),
      m_levelLine(phases.size()),
      m_levelsDb(phases.size()),
      m_magnitudes(phases.size(), 1.0f),
      m_comb(phases.size()) {
    numeric::PolarToCartesian(m_magnitudes, phases, m_phasors);
}

void ResidualShifter::SetWarp(std::span<const Knot> warp) {
    PolylineReader reader(warp);
    for (std::size_t k = 0; k < m_sourceBins.size(); ++k)
        m_sourceBins[k] = reader.InterpolateLinear(static_cast<float>(k) * m_binHz) / m_binHz;
}

void ResidualShifter::Shift(float pitchHz, std::span<float> spectrum) {
    constexpr float kNepersPerDb = std::numbers::ln10_v<float> / 20.0f;
    MeasureLevels(spectrum, m_levelsDb);
    WarpLevels();
    numeric::Scale(m_levelsDb, kNepersPerDb, m_magnitudes);
    numeric::Exp(m_magnitudes, m_magnitudes);
    if (pitchHz > 0.0f) ApplyComb(pitchHz);

    std::ranges::copy(m_phasors, spectrum.begin());
    numeric::ScaleBins(m_magnitudes, spectrum);
}

void ResidualShifter::WarpLevels() {
    const std::size_t bins = m_levelsDb.size();
    for (std::size_t k = 0; k < bins; ++k) m_levelLine[k] = {static_cast<float>(k), m_levelsDb[k]};
    // The line fades out toward the farthest point that the warp reads.
    m_levelLine.back() = {std::max(static_cast<float>(bins), m_sourceBins.back()), kFloorDb};

    PolylineReader reader(m_levelLine);
    for (std::size_t k = 0; k < bins; ++k)
        m_levelsDb[k] = reader.InterpolateLinear(m_sourceBins[k]);
}

void ResidualShifter::ApplyComb(float pitchHz) {
    const float anglePerBin = std::numbers::pi_v<float> * m_binHz / pitchHz;
    for (std::size_t k = 0; k < m_comb.size(); ++k) m_comb[k] = static_cast<float>(k) * anglePerBin;
    numeric::Cos(m_comb, m_comb);
    numeric::Multiply(m_comb, m_comb, m_comb);
    numeric::Multiply(m_magnitudes, m_comb, m_magnitudes);
}

}  // namespace sonavex::voice
