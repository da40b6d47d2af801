#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dsp/format_check.h"
#include "dsp/pcm.h"

namespace sonavex::companion {

/// Below this range the filters' corners pass the Nyquist frequency; above it the delay lines
/// would grow without need.
inline constexpr uint32_t kMinRate = 4000;
inline constexpr uint32_t kMaxRate = 768000;

constexpr bool IsSupported(std::size_t channels, uint32_t rate) {
    return channels >= 1 && channels <= kMaxChannels && rate >= kMinRate && rate <= kMaxRate;
}

constexpr bool IsKnownWidth(uint32_t bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

/// The block that every companion prefers: 100 ms.
constexpr uint32_t PreferredFrames(uint32_t rate) {
    return rate / 10;
}

/// DecodeSamples for code with memory: a NaN becomes silence and wild floats are bounded, so that
/// one bad sample cannot spoil the rest of the stream.
void DecodeFinite(SampleType type, ByteSpan in, std::span<float> out);

/// The largest magnitude of finite samples.
float PeakOf(std::span<const float> samples);

}  // namespace sonavex::companion
