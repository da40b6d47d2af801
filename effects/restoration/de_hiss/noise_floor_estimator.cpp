#include "effects/restoration/de_hiss/noise_floor_estimator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/decibels.h"
#include "effects/restoration/de_hiss/robust_statistics.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::dehiss {
namespace {

constexpr float kMadPerDeviation = 0.6745f;  // of a normal variable
constexpr std::size_t kNarrowestWindow = 3;
constexpr float kNoiseOnlyDb = 5.0f;
constexpr std::size_t kFewestSelected = 4;
constexpr std::size_t kKneeMargin = 10;  // values left out at either end

/// The more signal there is in a window, the fewer of its values pass as noise: all at 1, and at
/// 0.5 only the likeliest.
float SelectionLevel(float signalToNoiseDb) {
    if (signalToNoiseDb < 10.0f) return 1.35f - 0.06f * signalToNoiseDb;
    return signalToNoiseDb < 20.0f ? 1.0f - 0.025f * signalToNoiseDb : 0.5f;
}

/// The deviation of those values that are likely enough under a Rayleigh density of scale `sigma`.
float DeviationOfLikelyNoise(std::span<const float> sorted, float sigma, float level) {
    constexpr float kLeastExponent = -80.0f;  // keeps the vector exponential on its fast path
    std::array<float, NoiseFloorEstimator::kWidestWindow> storage;
    const std::span<float> values = std::span(storage).first(sorted.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float x = sorted[i] / sigma;
        values[i] = std::max(0.5f * (1.0f - x * x), kLeastExponent);
    }
    numeric::Exp(values, values);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 1.0f / (1.0f + sorted[i] * values[i] / sigma);

    std::size_t selected = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] <= level) values[selected++] = sorted[i];
    }
    return selected < kFewestSelected ? 0.0f : ArrayMad(values.first(selected)) / kMadPerDeviation;
}

/// Signal shows as a variance well above what the median deviation suggests.
float NoiseDeviation(const CRunningMedian& window) {
    const float sigma = WindowMad(window.Sorted(), window.GetMedian()) / kMadPerDeviation;
    if (sigma == 0.0f) return 0.0f;
    const float noise = sigma * sigma;
    const float excess = WindowVariance(window.Sorted()) - noise;
    if (excess <= noise) return sigma;  // 0 dB at most, known without a logarithm
    const float signalToNoiseDb = PowerToDb(excess / noise);
    if (signalToNoiseDb < kNoiseOnlyDb) return sigma;
    return DeviationOfLikelyNoise(window.Sorted(), sigma, SelectionLevel(signalToNoiseDb));
}

/// Gives every unacceptable value that of the first acceptable one to follow an unacceptable one,
/// or 0 if there is none.
template <typename Iterator>
void FillGaps(Iterator first, Iterator last, float threshold) {
    const auto unacceptable = [threshold](float value) {
        return value == 0.0f || value > threshold;
    };
    const Iterator fill =
        std::find_if_not(std::find_if(first, last, unacceptable), last, unacceptable);
    std::replace_if(first, last, unacceptable, fill == last ? 0.0f : float{*fill});
}

}  // namespace

void NoiseFloorEstimator::Estimate(std::span<const float> magnitudes, BinRange band,
                                   std::span<float> floor) {
    const std::size_t width = std::max(band.high - band.low + 1, kNarrowestWindow);
    const std::size_t high = std::max(band.high, kNarrowestWindow - 1);
    const std::size_t low = high + 1 - width;
    const std::size_t reach = (std::min(width, kWidestWindow) - 1) / 2;

    m_window.Clear();
    for (const float magnitude : magnitudes.subspan(low, reach)) m_window.Push(magnitude);
    for (std::size_t centre = low; centre <= high; ++centre) {
        if (centre > low + reach) m_window.PopFront();
        if (centre + reach <= high) m_window.Push(magnitudes[centre + reach]);
        floor[centre] = NoiseDeviation(m_window);
    }
}

float NoiseFloorEstimator::CleanNoiseFloor(std::span<float> floor, std::size_t topBin,
                                           bool smooth) {
    m_known.clear();
    for (std::size_t bin = 0; bin <= topBin; ++bin) {
        if (floor[bin] != 0.0f) m_known.push_back({bin, floor[bin]});
    }
    if (m_known.empty()) return 0.0f;

    const float threshold = smooth || m_known.size() <= 2 * kKneeMargin
                                ? std::ranges::max(m_known, {}, &BinValue::value).value
                                : KneeOf(topBin);
    FillGaps(floor.begin(), floor.end(), threshold);
    FillGaps(floor.rbegin(), floor.rend(), threshold);
    return threshold;
}

/// The known value that lies furthest from the straight line through them all in ascending order.
/// Low bins count most, since that is where signal leaks into the estimate.
float NoiseFloorEstimator::KneeOf(std::size_t topBin) {
    std::ranges::sort(m_known, [](const BinValue& a, const BinValue& b) {
        return a.value < b.value || (a.value == b.value && a.bin < b.bin);
    });
    const auto inner = std::span(m_known).subspan(kKneeMargin, m_known.size() - 2 * kKneeMargin);
    const float base = inner.front().value;
    const float range = inner.back().value - base;

    float knee = inner.back().value;
    float furthest = 0.0f;
    for (std::size_t j = 0; j < inner.size(); ++j) {
        const float line = base + static_cast<float>(j) * range / static_cast<float>(inner.size());
        const float weight = 1.0f - static_cast<float>(inner[j].bin) / static_cast<float>(topBin);
        const float distance = std::abs(line - inner[j].value) * weight;
        if (distance > furthest) {
            furthest = distance;
            knee = inner[j].value;
        }
    }
    return knee;
}

}  // namespace sonavex::dehiss
