/*
 * Turns each block into a noise power per frame and bin. Observe supplies the phase steadiness and
 * offset that EstimateNoise needs for the live rows, so it must run first on the same block.
 * EstimateNoise then settles what holds for the whole block, and NoisePower blends it for one
 * frame at a time.
 */
#include "siblings/inference/noise_models.h"

#include <algorithm>

#include "siblings/inference/deep_bass.h"
#include "siblings/inference/quiet_noise.h"
#include "siblings/inference/statistics.h"

namespace sonavex::models {

SteadyNoiseModel::SteadyNoiseModel(const DenoiseGeneralConstants& constants)
    : WienerModel(kBins),
      m_quantiles(kBins),
      m_quiet(kBins),
      m_quietNoise(kBins),
      m_pauses(constants.pauses),
      m_speechLikelihood(constants.speech),
      m_pauseNoise(kBins, constants.pauses),
      m_frameNoise(kBins) {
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
    // Works in place on the noise that `m_lowered` holds, so it must follow that update.
    LowerUnderBass(m_music.Music(), m_lowered.Noise());
    m_pauses.Update(m_live.Powers(), powers, kBins, m_quietNoise);
    m_speech = m_speechLikelihood.Of(m_pauses.Share(), m_pauses.ProgrammeOverNoiseDb(),
                                     m_music.TonalShare(m_quietNoise));
    if (m_speech > 0.0f) m_pauseNoise.Update(powers, m_pauses, m_quietNoise);
}

std::span<const float> SteadyNoiseModel::NoisePower(std::size_t frame) {
    const std::span<const float> lowered = m_lowered.Noise();
    // Without speech `m_pauseNoise` was not updated for this block, so its noise must not be read.
    if (m_speech == 0.0f) return lowered;
    // Speech in noise: the quiet-moment noise, or where the noise moves that of the pauses, and
    // never less.
    const std::span<const float> paused = m_pauseNoise.Noise(frame);
    // At a movement of 0 the paused noise may date from an earlier block; the factor keeps it out.
    const float movement = m_pauseNoise.Movement();
    for (std::size_t k = 0; k < kBins; ++k) {
        const float quiet = m_quietNoise[k];
        // With quiet 1, paused 3 and movement 0.5 this gives 2; from a lowered noise of 0.6, a
        // speech of 0.5 then goes halfway there, to 1.3.
        const float speechNoise = quiet + movement * (std::max(quiet, paused[k]) - quiet);
        m_frameNoise[k] = lowered[k] + m_speech * (speechNoise - lowered[k]);
    }
    return m_frameNoise;
}

}  // namespace sonavex::models
