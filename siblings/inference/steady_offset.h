#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "siblings/inference/statistics.h"

namespace sonavex::models {

/// Takes a constant offset out of the two lowest bins, where it lands in every frame alike, so
/// that an offset in a recording is not taken for noise. Frames overlap by half, so bin 1 of a
/// constant changes sign from frame to frame; that is taken out too.
template <std::size_t kFrames>
class SteadyOffset {
public:
    static constexpr std::size_t kBins = 2;

    /// `re` and `im` are planes of frames of `bins` values; `powers` has a frame of zeros for each
    /// that tells nothing.
    void Update(std::span<const float> re, std::span<const float> im, std::span<const float> powers,
                std::size_t bins) {
        std::array<double, 2 * kBins> sum{};
        std::size_t live = 0;
        for (std::size_t f = 0; f < kFrames; ++f) {
            const float sign = f % 2 == 0 ? 1.0f : -1.0f;
            m_values[f] = {re[f * bins], im[f * bins], sign * re[f * bins + 1],
                           sign * im[f * bins + 1]};
            if (!WasKept(Row(powers, f, bins))) {
                m_values[f] = Values{};
                continue;
            }
            for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += m_values[f][i];
            ++live;
        }
        for (std::size_t i = 0; i < sum.size(); ++i)
            m_mean[i] = live > 0 ? static_cast<float>(sum[i] / static_cast<double>(live)) : 0.0f;
    }

    /// Puts the power about the offset of frame `frame` into the first bins of `power`.
    void TakeOut(std::size_t frame, std::span<float> power) const {
        for (std::size_t k = 0; k < kBins; ++k) {
            const float re = m_values[frame][2 * k] - m_mean[2 * k];
            const float im = m_values[frame][2 * k + 1] - m_mean[2 * k + 1];
            power[k] = re * re + im * im;
        }
    }

private:
    using Values = std::array<float, 2 * kBins>;
    std::array<Values, kFrames> m_values{};
    Values m_mean{};
};

}  // namespace sonavex::models
