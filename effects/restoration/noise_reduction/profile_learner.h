#pragma once

#include <array>
#include <cstddef>

#include "effects/restoration/noise_reduction/layout.h"

namespace sonavex::nr {

/// Learns a fixed noise profile from three quiet frames that lie at least `spacingFrames` apart,
/// and goes on improving it as further ones come.
class ProfileLearner {
public:
    explicit ProfileLearner(std::size_t spacingFrames) : m_spacingFrames(spacingFrames) {}

    /// Starts afresh, without a profile.
    void Start();
    /// Also gives up the profile.
    void Stop() { m_learning = m_inUse = false; }

    /// Once for every frame that could have been offered.
    void CountFrame() { m_framesToWait -= m_framesToWait > 0; }
    void Offer(const Spectrum& quietFrame);

    bool InUse() const { return m_inUse; }
    const Spectrum& Profile() const { return m_profile; }

private:
    void LearnProfile();

    std::size_t m_spacingFrames;
    std::size_t m_framesToWait = 0;
    std::array<Spectrum, 3> m_slots{};
    std::size_t m_nextSlot = 0;
    Spectrum m_profile{};
    float m_bestRatio = 0.0f;
    bool m_learning = false;
    bool m_slotsFull = false;
    bool m_inUse = false;
};

}  // namespace sonavex::nr
