#include "siblings/inference/quiet_comodulation.h"

#include <algorithm>
#include <cmath>

#include "siblings/inference/statistics.h"

namespace sonavex::models {

QuietCoModulation::QuietCoModulation(std::size_t bins)
    : m_bins(bins), m_band(bins), m_sums(bins), m_correlation(bins), m_smoothed(bins) {}

void QuietCoModulation::Update(std::span<const float> rows, std::span<const float> quiet) {
    std::ranges::fill(m_sums, Sums{});
    for (std::size_t r = 0; r < rows.size() / m_bins; ++r) AddRow(Row(rows, r, m_bins), quiet);
    Correlate();
    Smooth();
}

void QuietCoModulation::AddRow(std::span<const float> row, std::span<const float> quiet) {
    constexpr float kTiny = 1e-30f;  // keeps the logarithm of an empty bin finite
    m_band.Assign(row);
    const auto sum = [&](std::size_t first, std::size_t last) {
        return m_band.Between(first, last);
    };
    for (std::size_t k = 0; k < m_bins; ++k) {
        if (row[k] > quiet[k]) continue;
        // The lowest bins have no octave below them, and take the band of their overtones, clear
        // of their own leakage; the bass below any voice takes all of it.
        const std::size_t overtones = k < kBassBins ? kBassBins : k + 3;
        const double around =
            k < kLowestBin ? sum(overtones, 2 * kLowestBin) : sum(k / 2, 2 * k) - sum(k - 2, k + 2);
        const double x = std::log(std::max(row[k], kTiny));
        const double y = std::log(std::max(static_cast<float>(around), kTiny));
        Sums& s = m_sums[k];
        s.count += 1, s.x += x, s.y += y, s.xx += x * x, s.yy += y * y, s.xy += x * y;
    }
}

void QuietCoModulation::Correlate() {
    for (std::size_t k = 0; k < m_bins; ++k) {
        const Sums& s = m_sums[k];
        const double varianceX = s.count * s.xx - s.x * s.x;
        const double varianceY = s.count * s.yy - s.y * s.y;
        const double product = varianceX * varianceY;
        m_correlation[k] =
            product > 0.0 ? static_cast<float>((s.count * s.xy - s.x * s.y) / std::sqrt(product))
                          : 0.0f;
    }
}

void QuietCoModulation::Smooth() {
    for (std::size_t k = 0; k < m_bins; ++k) {
        // The bass below any voice, the low voice and the rest are each smoothed apart.
        const std::size_t reach = std::max<std::size_t>(2, k / 8);
        const std::size_t low = k < kBassBins ? 0 : k < kLowestBin ? kBassBins : kLowestBin;
        const std::size_t high = k < kBassBins ? kBassBins : k < kLowestBin ? kLowestBin : m_bins;
        m_smoothed[k] = MeanOver(m_correlation, Around(k, reach, reach, low, high));
    }
}

}  // namespace sonavex::models
