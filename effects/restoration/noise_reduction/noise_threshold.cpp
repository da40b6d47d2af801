/*
 * Derives each hop's noise amplitude from its median subband sample and steadies it with state
 * from earlier hops: a bandwidth that never shrinks, a ring of thresholds and a latch that opens
 * at the first audible one. Each call of Update writes to the ring, so it has to run once per hop.
 */
#include "effects/restoration/noise_reduction/noise_threshold.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "dsp/selection.h"

namespace sonavex::nr {
namespace {

constexpr float kMedianToDeviation = 1.482679f;
constexpr float kActivationThreshold = 10.0f;
constexpr float kMutingThreshold = 999999.0f;
constexpr float kBandwidthShare = 0.985f;

/// The end of the band up to which nearly all of the loudness lies.
std::size_t Bandwidth(const BandValues& power) {
    // A band adds nothing until its power passes 1023, then about 6 for each doubling: 4095 gives
    // 72 - 60 = 12.
    BandValues levels;
    std::ranges::transform(power, levels.begin(), [](float p) {
        return std::max(0.0f, 6.0f * std::log2(p + 1.0f) - 60.0f);
    });
    // No level is negative, so the running sums never fall, as the binary search below requires.
    std::partial_sum(levels.begin(), levels.end(), levels.begin());
    if (levels.back() <= 1.0f) return 0;
    const auto band = std::ranges::lower_bound(levels, kBandwidthShare * levels.back());
    return kBandEdges[band - levels.begin() + 1];
}

}  // namespace

float NoiseThreshold::Update(const Subbands& squares, const BandValues& power, bool smoothed) {
    if (m_bandwidth < kHop) m_bandwidth = std::max(m_bandwidth, Bandwidth(power));
    // Squaring keeps the order of magnitudes, so the root of the median square is the median
    // magnitude. With a bandwidth of 128, a median of 2 leads to a threshold of about 18.5.
    const float deviation =
        kMedianToDeviation *
        std::sqrt(LowerMedianOfMagnitudes(std::span(squares).first(m_bandwidth)));
    const float threshold =
        std::sqrt(2.0f * std::log(static_cast<float>(m_bandwidth))) * 2.0f * deviation;
    m_history[m_nextSlot] = threshold;
    m_nextSlot = (m_nextSlot + 1) % m_history.size();

    // The hop that opens the latch is still muted itself.
    if (!m_activated) {
        m_activated = threshold >= kActivationThreshold;
        return kMutingThreshold;
    }
    const bool hasHistory = m_activeHops++ >= m_history.size();
    return smoothed && hasHistory ? LowerMedianOfMagnitudes(m_history) : threshold;
}

}  // namespace sonavex::nr
