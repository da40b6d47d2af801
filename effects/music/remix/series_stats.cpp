/*
 * Smooths a series and splits sorted values into a low and a high class. Both keep running sums,
 * so the cost grows with the length alone.
 */
#include "effects/music/remix/series_stats.h"

#include <algorithm>
#include <numeric>

namespace sonavex::remix {

void MovingAverage(std::span<const float> in, std::span<float> out, std::size_t width) {
    const std::size_t half = width / 2;
    const std::size_t n = in.size();
    // The window gains and loses at most one value a step. `out` must not overlap `in`, whose
    // older values are read again as they leave.
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t j = 0; j < std::min(half, n); ++j, ++count) sum += in[j];
    for (std::size_t i = 0; i < n; ++i) {
        if (i + half < n) {
            sum += in[i + half];
            ++count;
        }
        if (i > half) {
            sum -= in[i - half - 1];
            --count;
        }
        out[i] = static_cast<float>(sum / static_cast<double>(count));
    }
}

OtsuSplit SplitByOtsu(std::span<const float> sorted) {
    const std::size_t n = sorted.size();
    OtsuSplit best{0, 0.0f};
    if (n <= 1) return best;
    const float total = std::accumulate(sorted.begin(), sorted.end(), 0.0f);
    const auto count = static_cast<float>(n);
    float left = 0.0f;
    // Stops one short, so the upper class is never empty. {1, 1, 5} scores 0.89, then 3.56, which
    // gives last = 1.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        left += sorted[k];
        const auto lower = static_cast<float>(k + 1);
        const float upper = count - lower;
        const float difference = left / lower - (total - left) / upper;
        const float score = difference * difference * (lower / count) * (upper / count);
        if (score > best.score) best = {k, score};
    }
    return best;
}

}  // namespace sonavex::remix
