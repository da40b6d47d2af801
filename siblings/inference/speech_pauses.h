#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "siblings/inference/model_constants.h"
#include "sonavex/companions/inference.h"

namespace sonavex::models {

/// Finds the pauses of speech from the power of the band of the voice, about 0.2 to 4 kHz, in
/// bins 37.5 Hz apart. Speech pauses every few syllables and between phrases: over a few seconds
/// half its frames or more hold less than half the band's mean power, in noise too, while music
/// holds its band far more evenly.
class SpeechPauses {
public:
    static constexpr std::size_t kFrames = dnsgnr::Inference::kFrames;

    explicit SpeechPauses(const PauseConstants& constants)
        : m_pauseOverQuietNoise(constants.overQuietNoise) {}

    /// `rows` are the frames held, none all zero; `block` is the present block, in which a frame
    /// that tells nothing is zero and is no pause; `quietNoise` is the noise of the quiet moments.
    void Update(std::span<const float> rows, std::span<const float> block, std::size_t bins,
                std::span<const float> quietNoise);
    /// The share of the rows that hold less than half the band's mean power.
    float Share() const { return m_share; }
    /// Whether frame `frame` of the block is a pause: below half the mean, and near the noise.
    bool IsPause(std::size_t frame) const { return m_pauses[frame]; }
    /// The band's mean power over that of the quiet-moment noise, in dB.
    float ProgrammeOverNoiseDb() const { return m_programmeOverNoiseDb; }

private:
    // A syllable that fades out under the mean does not count as long as it stands this far
    // above the noise.
    double m_pauseOverQuietNoise;
    std::array<bool, kFrames> m_pauses{};
    float m_share = 0.0f;
    float m_programmeOverNoiseDb = 0.0f;
};

}  // namespace sonavex::models
