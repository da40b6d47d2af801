/*
 * Works out how much of each bin to keep from its power and the expected noise, carrying the
 * cleaned power over to the next frame's call.
 */
#include "siblings/inference/wiener_gain.h"

#include <algorithm>

#include "platform/numeric/simd.h"

namespace sonavex::models {

SONAVEX_HOT_LOOP void WienerGains(std::span<const float> power, std::span<const float> noisePower,
                                  std::span<float> cleanPower, std::span<float> gains) {
    constexpr float kMemory = 0.9f;  // keeps single noise peaks from turning into tones
    constexpr float kLeastGain = 0.05f;
    for (std::size_t k = 0; k < gains.size(); ++k) {
        const float noise = noisePower[k];
        // With power 4, noise 1 and nothing carried over, the signal is 0.3 and the gain 0.3 /
        // 1.3, about 0.23.
        const float signal =
            kMemory * cleanPower[k] + (1.0f - kMemory) * std::max(power[k] - noise, 0.0f);
        const float gain = noise > 0.0f ? std::max(kLeastGain, signal / (signal + noise)) : 1.0f;
        cleanPower[k] = gain * gain * power[k];
        gains[k] = gain;
    }
}

}  // namespace sonavex::models
