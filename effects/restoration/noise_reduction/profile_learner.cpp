/*
 * Collects spaced quiet frames in a ring of three and, from the third on, weighs their mean as a
 * new profile each time one is added. Start sets the wait, CountFrame runs it down, and Offer
 * ignores frames until it is over.
 */
#include "effects/restoration/noise_reduction/profile_learner.h"

#include <cmath>

namespace sonavex::nr {
namespace {

constexpr float kWorstRatio = 900.0f;
// Frames this soft and this alike are trusted without comparing them with earlier ones.
constexpr float kSoftMagnitude = 1000.0f;
constexpr float kSmallVariation = 1e6f;

}  // namespace

void ProfileLearner::Start() {
    m_learning = true;
    m_slotsFull = m_inUse = false;
    m_nextSlot = 0;
    // The first frame has to wait a full spacing too.
    m_framesToWait = m_spacingFrames;
    m_bestRatio = kWorstRatio;
}

void ProfileLearner::Offer(const Spectrum& quietFrame) {
    if (!m_learning || m_framesToWait > 0) return;
    m_framesToWait = m_spacingFrames;
    m_slots[m_nextSlot] = quietFrame;
    m_nextSlot = (m_nextSlot + 1) % m_slots.size();
    m_slotsFull |= m_nextSlot == 0;
    if (m_slotsFull) LearnProfile();
}

void ProfileLearner::LearnProfile() {
    const auto& [a, b, c] = m_slots;
    Spectrum mean;
    float variation = 0.0f;
    float total = 0.0f;
    for (std::size_t k = 0; k < mean.size(); ++k) {
        mean[k] = 0.3333f * (a[k] + b[k] + c[k]);
        variation += std::abs(a[k] - b[k]) + std::abs(b[k] - c[k]);
        total += mean[k];
    }
    const float magnitude = total / kHop;
    if (magnitude >= kSoftMagnitude || variation >= kSmallVariation) {
        // The magnitude cannot be 0 here, since three all-zero frames have no variation and skip
        // this test. A variation of 1.6e6 at magnitude 2000 gives 800, which beats 900 and becomes
        // the mark; a later 850 is turned down and the earlier profile stays.
        const float ratio = variation / magnitude;
        if (ratio >= m_bestRatio) return;
        m_bestRatio = ratio;
    }
    m_profile = mean;
    m_inUse = true;
}

}  // namespace sonavex::nr
