#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace sonavex::voice {

/// The whole frames in a stretch of time.
constexpr std::size_t FramesIn(double seconds, uint32_t sampleRate) {
    return static_cast<std::size_t>(seconds * sampleRate);
}

/// The longest power-of-two transform that fits a stretch of time.
constexpr std::size_t TransformSizeWithin(double seconds, uint32_t sampleRate) {
    return std::bit_floor(FramesIn(seconds, sampleRate));
}

}  // namespace sonavex::voice
