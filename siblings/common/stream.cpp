/*
 * Decodes raw samples into finite floats and finds their peak. Integer types go straight to the
 * general decoder; float input, which can hold NaN or infinity, takes the bounding loop.
 */
#include "siblings/common/stream.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/numeric/simd.h"

namespace sonavex::companion {
namespace {

constexpr float kLargestSample = 1e6f;

SONAVEX_HOT_LOOP void LoadBounded(const uint8_t* in, std::span<float> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float sample = Pcm<SampleType::kFloat>::Load(in, i);
        const float bounded = std::min(std::max(sample, -kLargestSample), kLargestSample);
        // The clamp alone would pass a NaN on, since every ordered comparison with it is false.
        out[i] = sample == sample ? bounded : 0.0f;
    }
}

}  // namespace

void DecodeFinite(SampleType type, ByteSpan in, std::span<float> out) {
    type == SampleType::kFloat ? LoadBounded(in.data(), out) : DecodeSamples(type, in, out);
}

float PeakOf(std::span<const float> samples) {
    // Magnitudes have the order of their bit patterns, whose maximum vectorises.
    int32_t peak = 0;
    for (const float sample : samples)
        peak = std::max(peak, std::bit_cast<int32_t>(std::abs(sample)));
    // No samples leave 0, the bit pattern of 0.0f.
    return std::bit_cast<float>(peak);
}

}  // namespace sonavex::companion
