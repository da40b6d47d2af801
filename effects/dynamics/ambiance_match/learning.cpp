#include "effects/dynamics/ambiance_match/learning.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "dsp/pcm.h"
#include "platform/numeric/vector_math.h"
#include "sonavex/params/ambiance_match.h"

namespace sonavex::ambiance {
namespace {

constexpr float kAdvanceUnitsPerRadian = 3000.0f;
/// Neighbouring advances that are no further apart belong to one group: about 0.01 rad.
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

struct AdvanceGroup {
    void Absorb(const AdvanceGroup& other) {
        lowest = std::min(lowest, other.lowest);
        highest = std::max(highest, other.highest);
        count += other.count;
        sum += other.sum;
    }

    int32_t lowest = INT16_MAX;
    int32_t highest = INT16_MIN;
    int64_t count = 0;
    int64_t sum = 0;
};

/// The mean of the group that holds more than half of the advances, or 0 when there is none.
int64_t DominantAdvance(std::span<const int16_t> advances) {
    if (advances.size() < 2) return 0;
    // No gap fits inside a bucket, so buckets find the same groups as sorting, in linear time.
    constexpr int kBucketWidth = kGroupGap + 1;
    std::vector<AdvanceGroup> buckets(UINT16_MAX / kBucketWidth + 1);
    for (const int16_t advance : advances)
        buckets[(advance - INT16_MIN) / kBucketWidth].Absorb({advance, advance, 1, advance});

    const int64_t half = std::ssize(advances) / 2;
    AdvanceGroup group;
    for (const AdvanceGroup& bucket : buckets) {
        if (bucket.count == 0) continue;
        if (bucket.lowest - group.highest > kGroupGap) {
            if (group.count > half) break;
            group = {};
        }
        group.Absorb(bucket);
    }
    return group.count > half ? group.sum / group.count : 0;
}

BinStatistics Summarise(const Measurements& history) {
    const auto frames = static_cast<double>(history.magnitudes.size());
    const double mean = numeric::Sum(history.magnitudes) / frames;
    double squares = 0.0;
    for (const float magnitude : history.magnitudes)
        squares += (magnitude - mean) * (magnitude - mean);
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
