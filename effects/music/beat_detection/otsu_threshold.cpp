/*
 * Tries each value as the dividing line and keeps the one that separates the two classes best, at
 * a cost that grows with the square of the count.
 */
#include "effects/music/beat_detection/otsu_threshold.h"

namespace sonavex::beats {
namespace {

// The product of both classes' shares and the squared gap of their means: 1, 1, 9, 9 split at 9
// gives 0.5 * 0.5 * 64 = 16.
double BetweenClassVariance(std::span<const double> values, double candidate) {
    double upperSum = 0.0;
    double lowerSum = 0.0;
    std::size_t upperCount = 0;
    for (const double value : values) {
        if (value >= candidate) {
            upperSum += value;
            ++upperCount;
        } else {
            lowerSum += value;
        }
    }
    const std::size_t lowerCount = values.size() - upperCount;
    // An empty class has no mean, so such a split counts as no separation.
    if (upperCount == 0 || lowerCount == 0) return 0.0;
    const auto n = static_cast<double>(values.size());
    const double meanGap =
        lowerSum / static_cast<double>(lowerCount) - upperSum / static_cast<double>(upperCount);
    return static_cast<double>(upperCount) / n * (static_cast<double>(lowerCount) / n) * meanGap *
           meanGap;
}

}  // namespace

double OtsuThreshold(std::span<const double> values) {
    if (values.empty()) return 0.0;
    // Equal values all score 0, so the first one stays and none lies below it.
    double best = values[0];
    double bestVariance = BetweenClassVariance(values, best);
    for (const double candidate : values.subspan(1)) {
        const double variance = BetweenClassVariance(values, candidate);
        if (variance > bestVariance) {
            best = candidate;
            bestVariance = variance;
        }
    }
    return best;
}

}  // namespace sonavex::beats
