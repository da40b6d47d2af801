/*
 * Derives the frame, the median lengths and the threshold from the sample rate, mostly by way of
 * the width of a bin in hertz.
 */
#include "effects/timepitch/pitch_shift_v2/splitter_geometry.h"

#include <algorithm>
#include <bit>

namespace sonavex {
namespace {

constexpr std::size_t kFrameLengthAt48k = 2048;
constexpr float kFrequencyMedianHz = 2153.3203f;
constexpr float kTimeMedianSeconds = 0.3599093f;
constexpr uint32_t kMaskTopHz = 24000;
constexpr float kWeightTopHz = 12000.0f;
/// The threshold was tuned at 44.1 kHz, whose bins are this wide.
constexpr float kTunedThreshold = 223.0f;
constexpr float kTunedBinHz = 21.533203f;

// An odd count gives a median a middle element: 33.7 becomes 33, and 100 becomes 101.
std::size_t OddCount(float count) {
    return static_cast<std::size_t>(count) | 1;
}

}  // namespace

// 48 kHz gives frames of 2048 and a hop of 512; 44.1 kHz gives 1881, which rounds up to 2048 too.
SplitterGeometry::SplitterGeometry(uint32_t sampleRate)
    : frameLength(std::bit_ceil(sampleRate * kFrameLengthAt48k / 48000)), hop(frameLength / 4) {
    const auto rate = static_cast<float>(sampleRate);
    const float binHz = rate / static_cast<float>(frameLength);
    const auto maskTopHz = static_cast<float>(std::min(sampleRate / 2, kMaskTopHz));
    const float weightTopHz = std::min(rate / 2, kWeightTopHz);

    frequencyMedianBins = OddCount(kFrequencyMedianHz / binHz);
    timeMedianFrames = OddCount(rate * kTimeMedianSeconds / static_cast<float>(hop));
    maskBins = static_cast<std::size_t>(maskTopHz / binHz);
    weightBins = static_cast<std::size_t>(weightTopHz / binHz);
    // Wider bins are fewer and add up to less weight: at 48 kHz the base falls from 223 to about
    // 205.
    thresholdBase = kTunedThreshold * kTunedBinHz / binHz * (weightTopHz / kWeightTopHz);
}

}  // namespace sonavex
