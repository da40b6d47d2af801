#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "siblings/inference/model_constants.h"
#include "siblings/inference/speech_pauses.h"

namespace sonavex::models {

/// Follows noise that moves, from the pauses of speech: the noise of each frame and bin is the
/// mean power of the pauses around it, the nearer the more, over about a third of a second on
/// either side. Where no pause lies near, it is the quiet-moment noise.
class PauseNoise {
public:
    static constexpr std::size_t kFrames = SpeechPauses::kFrames;

    PauseNoise(std::size_t bins, const PauseConstants& constants);

    /// `block` is the present block, frame after frame.
    void Update(std::span<const float> block, const SpeechPauses& pauses,
                std::span<const float> quietNoise);
    /// How surely the noise moves, from 0 to 1: in steady noise a pause seldom stands far above
    /// the quiet-moment noise, and what does is mostly the fading end of a syllable, so there the
    /// quiet-moment noise serves better. The noise of the frames is followed only where it is
    /// above 0.
    float Movement() const { return m_movement; }
    std::span<const float> Noise(std::size_t frame) const;

private:
    float FindMovement(std::span<const float> block, const SpeechPauses& pauses,
                       std::span<const float> quietNoise) const;
    void Follow(std::span<const float> block, const SpeechPauses& pauses,
                std::span<const float> quietNoise);

    // Speech in steady noise leaves up to about 5 % of its pause powers far above the quiet-moment
    // noise (the ends of its syllables), speech in moving noise 10 % to 50 %.
    float m_steadyShare;
    float m_movingShare;
    // Weights fall by e every so many frames: 25 is a third of a second.
    float m_memoryFrames;
    std::size_t m_bins;
    float m_movement = 0.0f;
    std::vector<float> m_before;         // weighted sums of the pauses up to each frame
    std::vector<float> m_weightsBefore;  // the weights in them
    std::vector<float> m_after;          // the same of the pauses after one frame
    std::vector<float> m_noise;
};

}  // namespace sonavex::models
