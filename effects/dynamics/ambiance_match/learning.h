#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "effects/dynamics/ambiance_match/frame_store.h"
#include "effects/dynamics/ambiance_match/profile.h"

namespace sonavex::ambiance {

/// Measures each bin's magnitude, and how far its phase has moved since the previous frame.
class FrameAnalyser {
public:
    /// `spectrum` holds kBins complex values. The result is valid until the next call.
    const Measurements& Analyse(std::span<const float> spectrum);

private:
    Measurements m_frame{kBins};
    std::vector<float> m_phases = std::vector<float>(kBins);
    std::vector<float> m_previousPhases = std::vector<float>(kBins);
};

/// Whether a learning pass may still change a profile: there is none, or it is marked as open by a
/// spread of -1 in its first bin. The levels of an open one are ceilings for those learnt.
bool AwaitsLearning(const Profile& profile);

/// Derives the noise statistics and the tones from a flushed store that has at least one frame.
/// False, with the profile unchanged, when the store cannot be read.
bool Learn(const FrameStore& store, uint32_t rateHz, Profile& profile);

}  // namespace sonavex::ambiance
