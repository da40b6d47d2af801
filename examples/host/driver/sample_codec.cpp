/*
 * Converts single samples between float and the bytes of a block.
 */
#include "driver/sample_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonavex::host {

void EncodeSample(float sample, const AudioFormat& format, uint8_t* bytes) {
    if (IsFloatFormat(format)) {
        std::memcpy(bytes, &sample, sizeof(sample));
        return;
    }
    const uint32_t bits = format.wBitsPerSample;
    const double fullScale = std::ldexp(1.0, static_cast<int>(bits) - 1);
    // At 16 bits, 1.0 scales to 32768 and is clamped to 32767, while -1.0 fits as -32768.
    const int64_t value = std::llround(std::clamp(sample * fullScale, -fullScale, fullScale - 1)) +
                          (bits == 8 ? 128 : 0);
    std::memcpy(bytes, &value, bits / 8);
}

float DecodeSample(const AudioFormat& format, const uint8_t* bytes) {
    if (IsFloatFormat(format)) {
        float sample = 0.0f;
        std::memcpy(&sample, bytes, sizeof(sample));
        return sample;
    }
    const uint32_t bits = format.wBitsPerSample;
    int32_t value = 0;
    std::memcpy(&value, bytes, bits / 8);
    // The shift moves the sample's sign bit to the top: 16-bit 0xC000 becomes -2^30, which scales
    // to -0.5.
    return static_cast<float>((value - (bits == 8 ? 128 : 0)) << (32 - bits)) * 0x1p-31f;
}

}  // namespace sonavex::host
