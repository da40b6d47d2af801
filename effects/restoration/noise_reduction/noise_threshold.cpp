#include "effects/restoration/noise_reduction/noise_threshold.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <span>

#include "platform/numeric/simd.h"

namespace sonavex::nr {
namespace {

constexpr float kMedianToDeviation = 1.482679f;
constexpr float kActivationThreshold = 10.0f;
constexpr float kMutingThreshold = 999999.0f;
constexpr float kBandwidthShare = 0.985f;

/// Floats that are not negative are ordered like their bit patterns, so the median can be settled
/// bit by bit, by counting. That vectorises, and is several times quicker than partitioning.
SONAVEX_HOT_LOOP float LowerMedian(std::span<const float> magnitudes) {
    const auto rank = static_cast<int32_t>((magnitudes.size() - 1) / 2);
    int32_t median = 0;
    for (int32_t bit = 1 << 30; bit != 0; bit >>= 1) {
        int32_t below = 0;
        for (const float value : magnitudes)
            below += std::bit_cast<int32_t>(value) < (median | bit);
        median |= below <= rank ? bit : 0;
    }
    return std::bit_cast<float>(median);
}

/// The end of the band up to which nearly all of the loudness lies.
std::size_t Bandwidth(const BandValues& power) {
    BandValues levels;
    std::ranges::transform(power, levels.begin(), [](float p) {
        return std::max(0.0f, 6.0f * std::log2(p + 1.0f) - 60.0f);
    });
    std::partial_sum(levels.begin(), levels.end(), levels.begin());
    if (levels.back() <= 1.0f) return 0;
    const auto band = std::ranges::lower_bound(levels, kBandwidthShare * levels.back());
    return kBandEdges[band - levels.begin() + 1];
}

}  // namespace

float NoiseThreshold::Update(const Subbands& squares, const BandValues& power, bool smoothed) {
    if (m_bandwidth < kHop) m_bandwidth = std::max(m_bandwidth, Bandwidth(power));
    const float deviation =
        kMedianToDeviation * std::sqrt(LowerMedian(std::span(squares).first(m_bandwidth)));
    const float threshold =
        std::sqrt(2.0f * std::log(static_cast<float>(m_bandwidth))) * 2.0f * deviation;
    m_history[m_nextSlot] = threshold;
    m_nextSlot = (m_nextSlot + 1) % m_history.size();

    if (!m_activated) {
        m_activated = threshold >= kActivationThreshold;
        return kMutingThreshold;
    }
    const bool hasHistory = m_activeHops++ >= m_history.size();
    return smoothed && hasHistory ? LowerMedian(m_history) : threshold;
}

}  // namespace sonavex::nr
