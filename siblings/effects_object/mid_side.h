#pragma once

#include <cstddef>
#include <span>

namespace sonavex::companion {

/// Turns left and right into mid and side, in place.
inline void ToMidSide(std::span<float> left, std::span<float> right) {
    for (std::size_t i = 0; i < left.size(); ++i) {
        const float l = left[i];
        const float r = right[i];
        left[i] = (l + r) / 2;
        right[i] = (l - r) / 2;
    }
}

/// The way back, with the side scaled by `width`.
inline void ToLeftRight(std::span<float> mid, std::span<float> side, float width = 1.0f) {
    for (std::size_t i = 0; i < mid.size(); ++i) {
        const float m = mid[i];
        const float s = side[i] * width;
        mid[i] = m + s;
        side[i] = m - s;
    }
}

}  // namespace sonavex::companion
