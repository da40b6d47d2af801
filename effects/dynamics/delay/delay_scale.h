#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// The piecewise-linear map between a delay time and the position of a slider, 0..1.
namespace sonavex::delay_scale {

/// The times at evenly spaced positions.
inline constexpr std::array<int16_t, 14> kKnotsMs{10,  16,  26,   43,   77,   128,  236,
                                                  372, 662, 1180, 1977, 3314, 5556, 8000};
inline constexpr int16_t kShortestMs = kKnotsMs.front();
inline constexpr int16_t kLongestMs = kKnotsMs.back();

constexpr float KnotPosition(std::size_t knot) {
    return static_cast<float>(knot) / static_cast<float>(kKnotsMs.size() - 1);
}

/// For a time of at least kShortestMs.
constexpr float ToPosition(int16_t timeMs) {
    for (std::size_t k = 1; k < kKnotsMs.size(); ++k) {
        if (kKnotsMs[k] <= timeMs) continue;
        const auto aboveKnotMs = static_cast<float>(timeMs - kKnotsMs[k - 1]);
        const auto spanMs = static_cast<float>(kKnotsMs[k] - kKnotsMs[k - 1]);
        return aboveKnotMs * (KnotPosition(k) - KnotPosition(k - 1)) / spanMs + KnotPosition(k - 1);
    }
    return 1.0f;
}

/// For a position of at least 0. Rounds down.
constexpr int16_t ToMs(float position) {
    for (std::size_t k = 1; k < kKnotsMs.size(); ++k) {
        if (KnotPosition(k) <= position) continue;
        const auto spanMs = static_cast<float>(kKnotsMs[k] - kKnotsMs[k - 1]);
        const float aboveKnotMs =
            (position - KnotPosition(k - 1)) * spanMs / (KnotPosition(k) - KnotPosition(k - 1));
        return static_cast<int16_t>(kKnotsMs[k - 1] + static_cast<int>(aboveKnotMs));
    }
    return kLongestMs;
}

}  // namespace sonavex::delay_scale
