#include "siblings/inference/noise_models.h"

#include "siblings/inference/deep_bass.h"
#include "siblings/inference/quiet_noise.h"
#include "siblings/inference/statistics.h"

namespace sonavex::models {

SteadyNoiseModel::SteadyNoiseModel()
    : WienerModel(kBins), m_quantiles(kBins), m_quiet(kBins), m_quietNoise(kBins) {
    static_assert(kAdvance + kFrames <= kMaxQuantileRows);
}

void SteadyNoiseModel::ResetState() {
    WienerModel::ResetState();
    m_live.Reset();
}

void SteadyNoiseModel::Observe(std::span<const float> re, std::span<const float> im,
                               std::span<const float> powers) {
    m_phase.Update(re, im, powers);
    m_offset.Update(re, im, powers, kBins);
}

void SteadyNoiseModel::EstimateNoise(std::span<const float> powers) {
    m_live.Update(powers, m_offset, m_phase);
    // The quietest tenth of each bin gives the noise, and its quietest fifth the moments in which
    // noise and music differ.
    constexpr float kNoiseQuantile = 0.1f, kQuietShare = 0.2f;
    ColumnQuantiles(m_live.Powers(), kNoiseQuantile, m_quantiles, kQuietShare, m_quiet);
    QuietMomentNoise(m_quantiles, m_quietNoise);
    m_music.Update(m_live.Powers(), m_live.Steadiness(), m_quiet);
    m_lowered.Update(m_quietNoise, m_music.Music());
    LowerUnderBass(m_music.Music(), m_lowered.Noise());
}

}  // namespace sonavex::models
