#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "siblings/inference/windowed_sum.h"

namespace sonavex::models {

/// How far each bin falls quiet together with the band around it, from an octave below to an
/// octave above: music rests across the band at once, steady noise dips bin by bin. The
/// correlation of the logarithms of the two, over the moments in which the bin is quiet, is near
/// 0 for noise and at any level. Bins below kLowestBin compare with the band of their overtones.
class QuietCoModulation {
public:
    static constexpr std::size_t kLowestBin = 8;  // the first with an octave below it
    static constexpr std::size_t kBassBins = 3;   // below any voice

    explicit QuietCoModulation(std::size_t bins);

    /// `rows` holds frames of powers, none all zero. A bin is quiet in a frame where its power is
    /// at most `quiet`. The answer is smoothed over a few bins, wider higher up.
    void Update(std::span<const float> rows, std::span<const float> quiet);
    std::span<const float> Correlation() const { return m_smoothed; }

private:
    void AddRow(std::span<const float> row, std::span<const float> quiet);
    void Correlate();
    void Smooth();

    std::size_t m_bins;
    RunningSums m_band;  // of one row
    struct Sums {
        double count, x, y, xx, yy, xy;
    };
    std::vector<Sums> m_sums;
    std::vector<float> m_correlation;
    std::vector<float> m_smoothed;
};

}  // namespace sonavex::models
