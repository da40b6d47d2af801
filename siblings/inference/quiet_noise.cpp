#include "siblings/inference/quiet_noise.h"

#include "siblings/inference/statistics.h"

namespace sonavex::models {

void QuietMomentNoise(std::span<float> quantiles, std::span<float> noise) {
    // The quantile's share of the mean: powers of complex bins are exponentially distributed,
    // those of the real bins at 0 and half the rate chi-squared with one degree of freedom.
    constexpr float kComplexQuantileOverMean = 0.105f;
    constexpr float kRealQuantileOverMean = 0.0158f;

    quantiles.front() /= kRealQuantileOverMean;
    quantiles.back() /= kRealQuantileOverMean;
    for (std::size_t k = 1; k + 1 < quantiles.size(); ++k) quantiles[k] /= kComplexQuantileOverMean;
    // Below the lowest notes the spectrum of noise falls steeply, and 0 Hz is kept apart.
    MovingMean(quantiles.subspan(1), 2, noise.subspan(1));
    noise.front() = quantiles.front();
}

}  // namespace sonavex::models
