#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/model_constants.h"
#include "siblings/inference/phase_coherence.h"
#include "siblings/inference/statistics.h"
#include "siblings/inference/windowed_sum.h"

namespace sonavex::models {

/// Estimates wind as one spectral shape whose level follows the gusts, from one block of frames.
///
/// Wind is noise: its phases wander at random from frame to frame, while a held bass note, the
/// ring of a drum or a voiced sound advance steadily. So only the power whose phase wanders counts
/// as wind. Its level is read from the three lowest bins, which lie below almost any voice when
/// bins are 31.25 Hz apart, and it is taken for wind only where those bins stay noise-like for a
/// while: the lowest octave of most music is tonal. Frames are 16 ms apart.
template <std::size_t kFrames, std::size_t kBins>
class GustEstimator {
public:
    explicit GustEstimator(const WindConstants& tuning)
        : m_tuning(tuning),
          m_quantileOverMean(std::round(-1000.0f * std::log1p(-tuning.quantile)) / 1000.0f) {}

    /// `powers`, `real` and `imaginary` are one block, frame after frame, in which frames that
    /// tell nothing are zero.
    void Update(std::span<const float> powers, std::span<const float> real,
                std::span<const float> imaginary) {
        FindNoiseShares(powers, real, imaginary);
        FollowGusts(powers);
        UpdateShape(powers);
    }

    void NoisePower(std::size_t frame, std::span<float> noise) const {
        numeric::Scale(m_shape, m_tuning.oversubtraction * m_presence[frame] * m_levels[frame],
                       noise);
        numeric::Multiply(noise, Row(m_noiseShares, frame, kBins), noise);
    }

private:
    // The bins centred at 0, 31 and 62 Hz, below the fundamental of almost any voice.
    static constexpr std::size_t kRumbleBins = 3;
    // The Hann window spreads a tone over the bin it falls in and those beside it: wherever it
    // falls, three neighbouring bins hold at least 97.9 % of its power, so it moves their phases
    // alike.
    static constexpr std::size_t kCoherenceBinReach = 1;
    // 17 frames, 272 ms: no longer than a short bass note, so that one still reads as a tone.
    static constexpr std::size_t kCoherenceFrameReach = 8;
    // The gust level averages the noise-like powers of 9 frames, 144 ms, short beside a gust
    // that swells and dies over a second; a frame in which less than half of the rumble is
    // noise-like counts as a half, so that a few noise-like bins in a tonal frame do not make a
    // strong gust.
    static constexpr std::size_t kLevelReach = 4;
    static constexpr double kLeastNoiseShare = 0.5;
    // Presence is judged over 65 frames, 1.04 s (the whole of one of the older de-wind's blocks),
    // long beside one bass note, so that the gaps between notes, where the rumble reads as noise,
    // do not make wind present.
    static constexpr std::size_t kPresenceReach = 32;

    /// The share of each bin's power that counts as noise: 1 where its phase wanders at random,
    /// falling to 0 as it advances more steadily.
    void FindNoiseShares(std::span<const float> powers, std::span<const float> real,
                         std::span<const float> imaginary) {
        PhaseCoherence<kFrames, kBins, kCoherenceBinReach>(powers, real, imaginary,
                                                           kCoherenceFrameReach, m_noiseShares);
        const float tone = m_tuning.toneCoherence, noise = m_tuning.noiseCoherence;
        for (float& share : m_noiseShares)
            share = std::clamp((tone - share) / (tone - noise), 0.0f, 1.0f);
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
            const double absent = m_tuning.absentShare, present = m_tuning.presentShare;
            m_presence[f] =
                static_cast<float>(std::clamp((share - absent) / (present - absent), 0.0, 1.0));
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
        ColumnQuantiles(std::span(m_ratios).first(rows * kBins), m_tuning.quantile, quantiles);
        MovingMean(quantiles, 1, m_shape);
        // Wind falls steeply with frequency. What does not is the programme.
        for (std::size_t k = 0; k < kBins; ++k) {
            const float relative = static_cast<float>(k) / m_tuning.cornerBin;
            m_shape[k] = std::min(m_shape[k] / m_quantileOverMean,
                                  m_tuning.shapeCap / (1.0f + relative * relative));
        }
    }

    static double SumAround(const std::array<double, kFrames>& values, std::size_t f,
                            std::size_t reach) {
        const Window window = Around(f, reach, reach, 0, kFrames);
        double sum = 0.0;
        for (std::size_t j = window.first; j < window.end; ++j) sum += values[j];
        return sum;
    }

    WindConstants m_tuning;
    // The quantile of exponentially distributed powers over their mean, -ln(1 - quantile), to
    // three places: what turns the quantile of noise's powers back into their mean.
    float m_quantileOverMean;
    std::array<float, kFrames * kBins> m_noiseShares{};
    std::array<float, kFrames * kBins> m_ratios{};
    std::array<float, kFrames> m_levels{};
    std::array<float, kFrames> m_presence{};
    std::array<float, kBins> m_shape{};
};

}  // namespace sonavex::models
