/*
 * Turns overlapping windowed frames into a continuous stream, one hop per call. The constructor
 * folds window, normalisation and fades into two weight tables. Mix completes the tail left by the
 * previous call and leaves a new one, so frames must arrive in order.
 */
#include "effects/dynamics/ambiance_match/overlap_mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/numeric/vector_math.h"

namespace sonavex::ambiance {

OverlapMixer::OverlapMixer(std::span<const float> window) {
    const auto fadeIn = [](std::size_t i) {
        return static_cast<float>(
            std::sin(std::numbers::pi / 2 * static_cast<double>(i) / (kHop - 1)));
    };
    for (std::size_t i = 0; i < kHop; ++i) {
        const float rising = window[i];
        const float falling = window[kHop + i];
        // Makes the twice-windowed halves add up to one: with both window values at 0.5, norm is
        // 2, both weights are 1, and 0.5 + 0.5 restores the sample.
        const float norm = 1.0f / (rising * rising + falling * falling);
        m_keptWeights[i] = rising * norm;
        m_keptWeights[kHop + i] = falling * norm;
        m_fillWeights[i] = rising * norm * fadeIn(i);
        m_fillWeights[kHop + i] = falling * norm * fadeIn(kHop - 1 - i);
    }
}

void OverlapMixer::Mix(std::span<const float> kept, std::span<const float> fill,
                       std::span<float> hop) {
    std::ranges::copy(m_tail, hop.begin());
    numeric::AddProduct(kept, m_keptWeights, hop);
    numeric::AddProduct(fill, m_fillWeights, hop);
    // Overwrites the old tail, so it must follow the copy into hop and precede the addition of the
    // fill.
    numeric::Multiply(kept.last(kHop), std::span(m_keptWeights).last(kHop), m_tail);
    numeric::AddProduct(fill.last(kHop), std::span(m_fillWeights).last(kHop), m_tail);
}

void OverlapMixer::Clear() {
    std::ranges::fill(m_tail, 0.0f);
}

}  // namespace sonavex::ambiance
