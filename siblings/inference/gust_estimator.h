#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/phase_coherence.h"
#include "siblings/inference/statistics.h"
#include "siblings/inference/windowed_sum.h"

namespace sonavex::models {

/// Estimates wind as one spectral shape whose level follows the gusts, from one block of frames.
///
/// Wind is noise: its phases wander at random from frame to frame, while a held bass note, the
/// ring of a drum or a voiced sound advance steadily. So only the power whose phase wanders counts
/// as wind. Its level is read from the three lowest bins, which lie below any voice when bins are
/// 31 Hz apart, and it is taken for wind only where those bins stay noise-like for a while: the
/// lowest octave of most music is tonal.
template <std::size_t kFrames, std::size_t kBins>
class GustEstimator {
public:
    /// `powers`, `real` and `imaginary` are one block, frame after frame, in which frames that
    /// tell nothing are zero.
    void Update(std::span<const float> powers, std::span<const float> real,
                std::span<const float> imaginary) {
        FindNoiseShares(powers, real, imaginary);
        FollowGusts(powers);
        UpdateShape(powers);
    }

    void NoisePower(std::size_t frame, std::span<float> noise) const {
        numeric::Scale(m_shape, kOversubtraction * m_presence[frame] * m_levels[frame], noise);
        numeric::Multiply(noise, Row(m_noiseShares, frame, kBins), noise);
    }

private:
    static constexpr std::size_t kRumbleBins = 3;
    static constexpr float kOversubtraction = 2.0f;
    static constexpr float kQuantile = 0.2f;
    static constexpr float kQuantileOverMean = 0.223f;  // of exponentially distributed powers
    static constexpr float kCornerBin = 8.0f;
    // Over 17 frames of three bins, noise reads a coherence near the first value and a bin that a
    // tone holds alone reads near the second. Between them the share of noise falls in a line.
    static constexpr std::size_t kCoherenceFrameReach = 8;
    static constexpr std::size_t kCoherenceBinReach = 1;
    static constexpr float kNoiseCoherence = 0.3f;
    static constexpr float kToneCoherence = 0.9f;
    // The gust level averages the noise-like powers of 9 frames, and counts a frame in which less
    // than half of the rumble is noise-like as a half.
    static constexpr std::size_t kLevelReach = 4;
    static constexpr double kLeastNoiseShare = 0.5;
    // Wind is taken to be present where the rumble of the surrounding second is mostly noise-like.
    static constexpr std::size_t kPresenceReach = 32;
    static constexpr double kAbsentShare = 0.6;
    static constexpr double kPresentShare = 0.8;

    /// The share of each bin's power that counts as noise: 1 where its phase wanders at random,
    /// falling to 0 as it advances more steadily.
    void FindNoiseShares(std::span<const float> powers, std::span<const float> real,
                         std::span<const float> imaginary) {
        PhaseCoherence<kFrames, kBins, kCoherenceBinReach>(powers, real, imaginary,
                                                           kCoherenceFrameReach, m_noiseShares);
        for (float& share : m_noiseShares) {
            share = std::clamp((kToneCoherence - share) / (kToneCoherence - kNoiseCoherence), 0.0f,
                               1.0f);
        }
    }

    /// The level of the noise-like rumble in every frame, and how surely it is wind.
    void FollowGusts(std::span<const float> powers) {
        std::array<double, kFrames> noisePowers{};
        std::array<double, kFrames> noiseShares{};
        std::array<double, kFrames> liveBins{};
        for (std::size_t f = 0; f < kFrames; ++f) {
            const std::span<const float> rumble = Row(powers, f, kBins).first(kRumbleBins);
            const std::span<const float> shares = Row(m_noiseShares, f, kBins).first(kRumbleBins);
            noisePowers[f] = numeric::Dot(rumble, shares);
            noiseShares[f] = numeric::Sum(shares);
            liveBins[f] = numeric::Sum(Row(powers, f, kBins)) > 0.0 ? kRumbleBins : 0.0;
        }
        for (std::size_t f = 0; f < kFrames; ++f) {
            const double counted = std::max(SumAround(noiseShares, f, kLevelReach),
                                            kLeastNoiseShare * SumAround(liveBins, f, kLevelReach));
            m_levels[f] = counted > 0.0 && liveBins[f] > 0.0
                              ? static_cast<float>(SumAround(noisePowers, f, kLevelReach) / counted)
                              : 0.0f;
            const double live = SumAround(liveBins, f, kPresenceReach);
            const double share =
                live > 0.0 ? SumAround(noiseShares, f, kPresenceReach) / live : 0.0;
            m_presence[f] = static_cast<float>(
                std::clamp((share - kAbsentShare) / (kPresentShare - kAbsentShare), 0.0, 1.0));
        }
    }

    /// The noise-like power of each bin against the level, at its quieter moments.
    void UpdateShape(std::span<const float> powers) {
        std::size_t rows = 0;
        for (std::size_t f = 0; f < kFrames; ++f) {
            if (m_levels[f] <= 0.0f) continue;
            const std::span<float> ratios = Row(m_ratios, rows, kBins);
            numeric::Multiply(Row(powers, f, kBins), Row(m_noiseShares, f, kBins), ratios);
            numeric::Scale(ratios, 1.0f / m_levels[f], ratios);
            if (KeepIfLive(ratios)) ++rows;
        }
        std::array<float, kBins> quantiles;
        ColumnQuantiles(std::span(m_ratios).first(rows * kBins), kQuantile, quantiles);
        MovingMean(quantiles, 1, m_shape);
        // Wind falls steeply with frequency. What does not is the programme.
        for (std::size_t k = 0; k < kBins; ++k) {
            const float relative = static_cast<float>(k) / kCornerBin;
            m_shape[k] =
                std::min(m_shape[k] / kQuantileOverMean, 2.0f / (1.0f + relative * relative));
        }
    }

    static double SumAround(const std::array<double, kFrames>& values, std::size_t f,
                            std::size_t reach) {
        const Window window = Around(f, reach, reach, 0, kFrames);
        double sum = 0.0;
        for (std::size_t j = window.first; j < window.end; ++j) sum += values[j];
        return sum;
    }

    std::array<float, kFrames * kBins> m_noiseShares{};
    std::array<float, kFrames * kBins> m_ratios{};
    std::array<float, kFrames> m_levels{};
    std::array<float, kFrames> m_presence{};
    std::array<float, kBins> m_shape{};
};

}  // namespace sonavex::models
