#include "effects/dynamics/ambiance_match/learning.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <utility>

#include "dsp/pcm.h"
#include "platform/numeric/vector_math.h"
#include "sonavex/params/ambiance_match.h"

namespace sonavex::ambiance {
namespace {

constexpr float kAdvanceUnitsPerRadian = 3000.0f;
/// Sorted advances that are no further apart belong to one group: about 0.01 rad.
constexpr int kGroupGap = 29;
constexpr float kSmallestSpread = 1e-7f;
constexpr float kOpenProfileSpread = -1.0f;

int16_t PhaseAdvance(float phase, float previousPhase) {
    // Wrapped advances are kept apart by their sign. In one range, those of plain noise would close
    // up into a single group within minutes and pass for a tone.
    const double step = phase - previousPhase;
    const auto advance = static_cast<float>(step >= 0.0 ? step : -(step + 2.0 * std::numbers::pi));
    return static_cast<int16_t>(
        TruncateSaturating(advance * kAdvanceUnitsPerRadian, INT16_MIN, INT16_MAX));
}

/// The mean of the group that holds more than half of the advances, or 0 when there is none.
int64_t DominantAdvance(std::span<const int16_t> sorted) {
    for (std::size_t first = 0, end = 1; first + 1 < sorted.size(); first = end++) {
        while (end < sorted.size() && sorted[end] - sorted[end - 1] <= kGroupGap) ++end;
        const auto group = sorted.subspan(first, end - first);
        if (group.size() > sorted.size() / 2)
            return std::accumulate(group.begin(), group.end(), int64_t{0}) / std::ssize(group);
    }
    return 0;
}

/// Leaves the advances sorted.
BinStatistics Summarise(Measurements& history) {
    const auto frames = static_cast<double>(history.magnitudes.size());
    const double mean = numeric::Sum(history.magnitudes) / frames;
    double squares = 0.0;
    for (const float magnitude : history.magnitudes)
        squares += (magnitude - mean) * (magnitude - mean);
    std::ranges::sort(history.advances);
    return {static_cast<float>(mean), static_cast<float>(std::sqrt(squares / frames)),
            DominantAdvance(history.advances) != 0};
}

/// Keeps the level under a ceiling, and the spread positive and in proportion to the level.
BinStatistics Limit(BinStatistics bin, float ceiling) {
    if (ceiling < bin.level) {
        bin.spread *= ceiling / bin.level;
        bin.level = ceiling;
    } else {
        bin.spread = std::min(bin.spread, bin.level);
    }
    if (bin.spread == 0.0f || !std::isfinite(bin.spread)) bin.spread = kSmallestSpread;
    return bin;
}

/// Turns each run of tonal bins into one tone on its middle bin. A run bridges single gaps.
void ExtractTones(uint32_t rateHz, Profile& profile) {
    std::vector<BinStatistics>& bins = profile.bins;
    const uint32_t nyquistHz = rateHz / 2;
    const float binWidthHz = static_cast<float>(nyquistHz) / (kBins - 1);
    for (std::size_t first = 1; first < kBins - 2; ++first) {
        if (!bins[first].tonal) continue;
        std::size_t end = first + 1;
        while (end < kBins - 3 && (bins[end].tonal || bins[end + 1].tonal)) ++end;

        float sum = 0.0f;
        for (std::size_t k = first; k < end; ++k)
            sum += std::exchange(bins[k].level, params::ambiance_match::kToneLevel);
        const std::size_t middle = (first + end - 1) / 2;
        profile.tones.push_back(
            {static_cast<int32_t>(static_cast<float>(middle) * binWidthHz), sum / kFrameLength});
        first = end;
    }
}

}  // namespace

const Measurements& FrameAnalyser::Analyse(std::span<const float> spectrum) {
    std::swap(m_phases, m_previousPhases);
    numeric::CartesianToPolar(spectrum, m_frame.magnitudes, m_phases);
    for (std::size_t k = 0; k < kBins; ++k) {
        // One damaged sample must not spoil the statistics of the whole pass.
        if (!std::isfinite(m_frame.magnitudes[k])) m_frame.magnitudes[k] = 0.0f;
        m_frame.advances[k] = PhaseAdvance(m_phases[k], m_previousPhases[k]);
    }
    return m_frame;
}

bool AwaitsLearning(const Profile& profile) {
    return profile.bins.empty() || profile.bins.front().spread == kOpenProfileSpread;
}

bool Learn(const FrameStore& store, uint32_t rateHz, Profile& profile) {
    std::vector<BinStatistics> bins = profile.bins;
    bins.resize(kBins, {.level = std::numeric_limits<float>::infinity()});
    Measurements history(store.Frames());
    for (std::size_t k = 0; k < kBins; ++k) {
        if (!store.ReadBin(k, history)) return false;
        bins[k] = Limit(Summarise(history), bins[k].level);
    }
    profile.bins = std::move(bins);
    ExtractTones(rateHz, profile);
    return true;
}

}  // namespace sonavex::ambiance
