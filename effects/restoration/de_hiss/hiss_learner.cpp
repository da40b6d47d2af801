#include "effects/restoration/de_hiss/hiss_learner.h"

#include <algorithm>
#include <cmath>

#include "dsp/selection.h"
#include "effects/restoration/de_hiss/robust_statistics.h"
#include "effects/restoration/noise_common/input_limits.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::dehiss {
namespace {

constexpr float kIntervalSeconds = 0.2f;
constexpr float kFloorScale = 31.622776f;  // 30 dB
constexpr float kLowestJudgedHz = 150.0f;

std::size_t IntervalFrames(const FrameLayout& layout) {
    const float samples = static_cast<float>(layout.sampleRate) * kIntervalSeconds;
    return std::max<std::size_t>(static_cast<std::size_t>(samples) / layout.bins, 1);
}

float MeanOf(std::span<const float> values) {
    if (values.empty()) return 0.0f;
    return static_cast<float>(numeric::Sum(values) / static_cast<double>(values.size()));
}

/// Errs on the low side, where signal has had the least say.
float JustBelowMedianOf(std::span<float> values) {
    return values.empty() ? 0.0f
                          : SelectRank(values, std::max<std::size_t>(values.size() / 2, 1) - 1);
}

}  // namespace

HissLearner::HissLearner(const FrameLayout& layout)
    : m_layout(layout),
      m_intervalFrames(IntervalFrames(layout)),
      m_framer(layout.bins),
      m_levels(layout.frameLength),
      m_transform(layout),
      m_frame(layout.frameLength),
      m_magnitudes(layout.bins) {}

void HissLearner::Feed(std::span<const float> samples, const LearningSettings& settings) {
    m_framer.Feed(samples, [&](std::span<const float> frame) { LearnFrame(frame, settings); });
}

void HissLearner::Finish(const LearningSettings& settings, std::span<float> profile) {
    m_framer.Flush([&](std::span<const float> frame, std::size_t) { LearnFrame(frame, settings); });
    m_levels.Reset();

    for (std::size_t bin = 0; bin < profile.size(); ++bin) {
        const std::span<float> known = KnownValuesAt(bin);
        profile[bin] = settings.usesGivenBand ? MeanOf(known) : JustBelowMedianOf(known);
    }
    if (settings.usesGivenBand || m_estimates.empty()) return;
    const std::size_t meanTopBin = m_topBinSum / m_estimates.size();
    std::ranges::fill(profile, m_estimator.CleanNoiseFloor(profile, meanTopBin, false));
}

void HissLearner::Reset() {
    m_framer.Reset();
    m_levels.Reset();
    m_estimates.clear();
    m_topBinSum = 0;
}

void HissLearner::LearnFrame(std::span<const float> frame, const LearningSettings& settings) {
    if (m_layout.bins < NoiseFloorEstimator::kWidestWindow) return;
    CopyForLearning(frame, m_frame);
    m_levels.Add(m_frame);
    if (m_levels.Frames() % m_intervalFrames == 0) EstimateNoiseFloor(settings);
}

void HissLearner::EstimateNoiseFloor(const LearningSettings& settings) {
    m_transform.Analyse(m_frame, m_magnitudes);
    for (float& magnitude : m_magnitudes) magnitude = std::abs(magnitude);

    const std::span<float> floor = m_estimates.emplace_back(m_layout.bins);
    if (settings.usesGivenBand) {
        const std::size_t last = m_layout.bins - 1;
        const BinRange band{std::min(settings.band.low, last), std::min(settings.band.high, last)};
        if (band.low <= band.high) m_estimator.Estimate(m_magnitudes, band, floor);
    } else {
        EstimateInAutomaticBand(floor);
    }
    numeric::Scale(floor, kFloorScale, floor);
}

void HissLearner::EstimateInAutomaticBand(std::span<float> floor) {
    const std::size_t top = std::max(m_levels.TopBin(), NoiseFloorEstimator::kWidestWindow - 1);
    m_estimator.Estimate(m_magnitudes, {0, top}, floor);
    std::ranges::fill(floor.subspan(top + 1), floor[top]);
    const bool smooth = m_levels.IsSmooth(m_layout.FrequencyToBin(kLowestJudgedHz), top);
    m_estimator.CleanNoiseFloor(floor, top, smooth);
    m_topBinSum += top;
}

std::span<float> HissLearner::KnownValuesAt(std::size_t bin) {
    m_known.clear();
    for (const std::vector<float>& floor : m_estimates) {
        if (floor[bin] != 0.0f) m_known.push_back(floor[bin]);
    }
    return m_known;
}

}  // namespace sonavex::dehiss
