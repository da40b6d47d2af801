#pragma once

#include <span>
#include <vector>

#include "effects/dynamics/ambiance_match/framing.h"

namespace sonavex::ambiance {

/// Joins the frames of the kept programme and of the fill into one stream. The programme is
/// overlap-added, which restores it exactly; the fill, whose frames are unrelated, is cross-faded.
class OverlapMixer {
public:
    /// `window` was used for the analysis, and is applied once more here.
    explicit OverlapMixer(std::span<const float> window);

    /// Takes a frame of each and writes the kHop samples that are complete with them.
    void Mix(std::span<const float> kept, std::span<const float> fill, std::span<float> hop);
    /// The next hop fades in from silence.
    void Clear();

private:
    // The weights of a frame's first half and, after that, of its second.
    std::vector<float> m_keptWeights = std::vector<float>(kFrameLength);
    std::vector<float> m_fillWeights = std::vector<float>(kFrameLength);
    std::vector<float> m_tail = std::vector<float>(kHop);
};

}  // namespace sonavex::ambiance
