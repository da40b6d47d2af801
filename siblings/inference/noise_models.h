#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "siblings/inference/live_rows.h"
#include "siblings/inference/model_constants.h"
#include "siblings/inference/music_evidence.h"
#include "siblings/inference/noise_under_music.h"
#include "siblings/inference/pause_noise.h"
#include "siblings/inference/phase_steadiness.h"
#include "siblings/inference/speech_likelihood.h"
#include "siblings/inference/speech_pauses.h"
#include "siblings/inference/steady_offset.h"
#include "siblings/inference/wiener_model.h"

namespace sonavex::models {

/// Takes the noise of each bin from its quietest moments in this block and the one before, and
/// then lowers it where those moments hold music rather than noise: where the bin's phase turns
/// steadily, as in a held note, or where it falls quiet together with the band around it, as music
/// does between phrases. There the noise is taken from the bins above, which it may not exceed
/// toward the bass. Toward the bass it may also rise no faster than it falls across the upper
/// band, and the bins below the bass notes follow the bins above them where those hold music. A
/// constant offset is kept, as it is no noise.
/// Where the frames held pause as speech does, the noise is that of the pauses instead, frame by
/// frame, so that noise whose level and colour move is followed; music seldom pauses so, and
/// quiet moments that steady tones hold almost wholly are taken for music.
/// Digital silence cannot be told from padding and is left out, so a clean voice that pauses in
/// digital silence makes its quietest frames the noise, and loses a little of itself.
class SteadyNoiseModel final : public WienerModel {
public:
    explicit SteadyNoiseModel(const DenoiseGeneralConstants& constants);

    void ResetState() override;

private:
    static constexpr std::size_t kBins = 641;

    void Observe(std::span<const float> re, std::span<const float> im,
                 std::span<const float> powers) override;
    void EstimateNoise(std::span<const float> powers) override;
    std::span<const float> NoisePower(std::size_t frame) override;

    PhaseSteadiness m_phase{kFrames, kBins};
    SteadyOffset<kFrames> m_offset;
    LiveRows m_live{kAdvance, kBins};
    std::vector<float> m_quantiles;
    std::vector<float> m_quiet;
    std::vector<float> m_quietNoise;
    MusicEvidence m_music{kBins};
    NoiseUnderMusic m_lowered{kBins};
    SpeechPauses m_pauses;
    SpeechLikelihood m_speechLikelihood;
    PauseNoise m_pauseNoise;
    float m_speech = 0.0f;
    std::vector<float> m_frameNoise;
};

}  // namespace sonavex::models
