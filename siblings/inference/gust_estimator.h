#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/statistics.h"

namespace sonavex::models {

/// Estimates wind as one spectral shape whose level follows the gusts. The level is read from the
/// three lowest bins, which lie below any voice when bins are 31 Hz apart.
template <std::size_t kFrames, std::size_t kBins>
class GustEstimator {
public:
    /// `powers` is a block, frame after frame, in which frames that tell nothing are zero.
    void Update(std::span<const float> powers) {
        std::array<float, kFrames> rumble;
        for (std::size_t f = 0; f < kFrames; ++f)
            rumble[f] = static_cast<float>(numeric::Sum(Row(powers, f, kBins).first(kRumbleBins)) /
                                           kRumbleBins);
        MovingMean(rumble, 2, m_levels);

        std::size_t live = 0;
        for (std::size_t f = 0; f < kFrames; ++f) {
            if (rumble[f] == 0.0f) continue;
            const std::span<float> ratios = Row(m_ratios, live, kBins);
            numeric::Scale(Row(powers, f, kBins), 1.0f / m_levels[f], ratios);
            if (KeepIfLive(ratios)) ++live;
        }
        UpdateShape(std::span(m_ratios).first(live * kBins));
    }

    void NoisePower(std::size_t frame, std::span<float> noise) const {
        numeric::Scale(m_shape, kOversubtraction * m_levels[frame], noise);
    }

private:
    static constexpr std::size_t kRumbleBins = 3;
    static constexpr float kOversubtraction = 1.5f;
    static constexpr float kQuantile = 0.2f;
    static constexpr float kQuantileOverMean = 0.223f;  // of exponentially distributed powers
    static constexpr float kCornerBin = 8.0f;

    void UpdateShape(std::span<const float> ratios) {
        std::array<float, kBins> quantiles;
        ColumnQuantiles(ratios, kQuantile, quantiles);
        MovingMean(quantiles, 1, m_shape);
        // Wind falls steeply with frequency. What does not is the programme.
        for (std::size_t k = 0; k < kBins; ++k) {
            const float relative = static_cast<float>(k) / kCornerBin;
            m_shape[k] =
                std::min(m_shape[k] / kQuantileOverMean, 2.0f / (1.0f + relative * relative));
        }
    }

    std::array<float, kFrames * kBins> m_ratios{};
    std::array<float, kFrames> m_levels{};
    std::array<float, kBins> m_shape{};
};

}  // namespace sonavex::models
