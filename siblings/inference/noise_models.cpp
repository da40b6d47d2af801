#include "siblings/inference/noise_models.h"

#include <algorithm>

#include "siblings/inference/deep_bass.h"
#include "siblings/inference/quiet_noise.h"
#include "siblings/inference/statistics.h"

namespace sonavex::models {

SteadyNoiseModel::SteadyNoiseModel()
    : WienerModel(kBins),
      m_quantiles(kBins),
      m_quiet(kBins),
      m_quietNoise(kBins),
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
    LowerUnderBass(m_music.Music(), m_lowered.Noise());
    m_pauses.Update(m_live.Powers(), powers, kBins, m_quietNoise);
    m_speech = SpeechLikelihood(m_pauses.Share(), m_pauses.ProgrammeOverNoiseDb(),
                                m_music.TonalShare(m_quietNoise));
    if (m_speech > 0.0f) m_pauseNoise.Update(powers, m_pauses, m_quietNoise);
}

float SteadyNoiseModel::SpeechLikelihood(float pauseShare, float programmeOverNoiseDb,
                                         float tonalShare) {
    // The readings quoted are those of the corpus's tuning half, where these were chosen.
    // Songs mostly read a pause share of at most 0.50, speech in noise at 5 and 10 dB 0.55 and
    // more; a few songs pause as much, and the rules below keep those.
    constexpr float kMusicShare = 0.50f, kSpeechShare = 0.56f;
    const float pausing =
        std::clamp((pauseShare - kMusicShare) / (kSpeechShare - kMusicShare), 0.0f, 1.0f);
    // Noise this far below the programme is hardly heard, and the estimate that keeps music and
    // clean voices serves: speech in noise at 5 and 10 dB reads up to 24 dB, clean speech 27 dB
    // and more.
    constexpr float kAudibleDb = 22.0f, kInaudibleDb = 27.0f;
    const float audible =
        std::clamp((kInaudibleDb - programmeOverNoiseDb) / (kInaudibleDb - kAudibleDb), 0.0f, 1.0f);
    // Speech falls to its noise in its pauses, so its mean stands well above the quiet moments;
    // dense music whose quiet moments lie within 5 dB of its mean is no speech. Speech at 5 dB
    // over its noise reads 7 dB and more, but over a waterfall and an engine.
    constexpr float kDenseDb = 5.0f, kSparseDb = 7.0f;
    const float sparse =
        std::clamp((programmeOverNoiseDb - kDenseDb) / (kSparseDb - kDenseDb), 0.0f, 1.0f);
    // Quiet moments held mostly by steady tones are notes, or a synthetic voice, whatever the
    // pauses say: songs that pause read 0.83 and more, synthetic voices 0.9 and more; speech in
    // recorded noise reads less, but in an engine's and at the start of a few noises.
    constexpr float kMostlyHeld = 0.75f, kAllHeld = 0.85f;
    const float held =
        std::clamp((tonalShare - kMostlyHeld) / (kAllHeld - kMostlyHeld), 0.0f, 1.0f);
    return pausing * audible * sparse * (1.0f - held);
}

std::span<const float> SteadyNoiseModel::NoisePower(std::size_t frame) {
    const std::span<const float> lowered = m_lowered.Noise();
    if (m_speech == 0.0f) return lowered;
    // Speech in noise: the quiet-moment noise, or where the noise moves that of the pauses, and
    // never less.
    const std::span<const float> paused = m_pauseNoise.Noise(frame);
    const float movement = m_pauseNoise.Movement();
    for (std::size_t k = 0; k < kBins; ++k) {
        const float quiet = m_quietNoise[k];
        const float speechNoise = quiet + movement * (std::max(quiet, paused[k]) - quiet);
        m_frameNoise[k] = lowered[k] + m_speech * (speechNoise - lowered[k]);
    }
    return m_frameNoise;
}

}  // namespace sonavex::models
