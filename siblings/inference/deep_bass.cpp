/*
 * Lowers the noise estimate of the deepest bins in place, the more so the more music the bins just
 * above them hold.
 */
#include "siblings/inference/deep_bass.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/noise_under_music.h"

namespace sonavex::models {

void LowerUnderBass(std::span<const float> music, std::span<float> noise) {
    constexpr std::size_t kEvidenceBins = 32;  // up to about 1 kHz
    constexpr float kNoiseShare = 0.1f, kShareSpan = 0.3f;
    const std::span<const float> evidence =
        music.subspan(kDeepestBins, kEvidenceBins - kDeepestBins);
    const float share =
        static_cast<float>(numeric::Sum(evidence)) / static_cast<float>(evidence.size());
    // A mean of 0.1 or less changes nothing, 0.25 gives half weight, and 0.4 or more full weight.
    const float weight = std::clamp((share - kNoiseShare) / kShareSpan, 0.0f, 1.0f);

    const float growth = std::pow(2.0f, kSteepestNoiseDbPerOctave / (10.0f * std::log10(2.0f)));
    float cap = noise[kDeepestBins];
    for (std::size_t k = kDeepestBins; k-- > 0;) {
        cap *= growth;
        const float value = noise[k];
        // Blends on a logarithmic scale: half weight gives the geometric mean of value and cap.
        if (value > cap) noise[k] = value * std::pow(cap / value, weight);
    }
}

}  // namespace sonavex::models
