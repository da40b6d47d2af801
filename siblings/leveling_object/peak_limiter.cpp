/*
 * Lowers one shared gain at once when a peak would pass full scale, then lets it rise back to 1
 * exponentially, carrying it from call to call.
 */
#include "siblings/leveling_object/peak_limiter.h"

#include <cmath>

#include "siblings/common/stream.h"

namespace sonavex::companion {
namespace {

constexpr double kReleaseSeconds = 0.05;
/// The release would never quite arrive; from here on the gain is exactly 1 again.
constexpr double kReleasedGain = 0.99999;

}  // namespace

PeakLimiter::PeakLimiter(uint32_t rate)
    : m_releasePerFrame(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate))) {}

void PeakLimiter::Apply(std::span<float> interleaved, std::size_t channels) {
    // At gain 1 with no peak over full scale, the loop would change nothing.
    if (m_gain == 1.0 && PeakOf(interleaved) <= 1.0f) return;
    for (; !interleaved.empty(); interleaved = interleaved.subspan(channels)) {
        const std::span<float> frame = interleaved.first(channels);
        // The release comes before the peak check, so the check has the last word. A peak of 2
        // sets the gain to 0.5.
        m_gain = m_gain < kReleasedGain ? m_gain + (1.0 - m_gain) * m_releasePerFrame : 1.0;
        for (const float sample : frame) {
            if (std::abs(sample) * m_gain > 1.0) m_gain = 1.0 / std::abs(sample);
        }
        for (float& sample : frame) sample = static_cast<float>(sample * m_gain);
    }
}

}  // namespace sonavex::companion
