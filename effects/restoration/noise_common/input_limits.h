#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace sonavex {

/// Frames grow with the rate, so the effects that learn a noise profile refuse rates above this.
inline constexpr uint32_t kHighestProfileRate = 1'536'000;

/// Copies a frame to learn from. A sample that is not finite becomes 0, and the others are kept
/// small enough for their spectrum to be squared: one NaN would spoil a profile for good.
inline void CopyForLearning(std::span<const float> frame, std::span<float> clean) {
    std::ranges::transform(frame, clean.begin(), [](float sample) {
        constexpr float kLimit = 1e9f;
        const bool finite = std::abs(sample) <= std::numeric_limits<float>::max();
        return finite ? std::min(std::max(sample, -kLimit), kLimit) : 0.0f;
    });
}

}  // namespace sonavex
