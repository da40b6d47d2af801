#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "siblings/inference/windowed_sum.h"

namespace sonavex::models {

/// How steadily the phase of each bin turns from frame to frame, over about a quarter of a
/// second: near 1 for a held note, near 0.25 for noise, at any level. Frames overlap by half, so a
/// tone at the centre of bin k turns by k half-turns a frame: a turn of its own sign every frame,
/// which the length of the mean turn does not see.
class PhaseSteadiness {
public:
    PhaseSteadiness(std::size_t frames, std::size_t bins);

    /// `re` and `im` are planes of frames after frames of bins; `powers` has a frame of zeros for
    /// each that tells nothing, and such a frame reads as unsteady.
    void Update(std::span<const float> re, std::span<const float> im,
                std::span<const float> powers);
    /// Of frame `frame` of the last block, one value per bin.
    std::span<const float> Steadiness(std::size_t frame) const;

private:
    static constexpr std::size_t kFramesBefore = 7;
    static constexpr std::size_t kFramesAfter = 8;

    void FindTurns(std::span<const float> re, std::span<const float> im,
                   std::span<const float> powers);
    void AverageTurns();

    std::size_t m_frames;
    std::size_t m_bins;
    std::vector<float> m_turnRe;  // unit turn of each frame from the one before; 0 for frame 0
    std::vector<float> m_turnIm;
    RunningSums m_sumRe;
    RunningSums m_sumIm;
    std::vector<float> m_steadiness;
};

}  // namespace sonavex::models
