#pragma once

#include <span>

namespace sonavex::models {

/// The mean noise power of each bin from a low quantile of its power, `quantiles`, which it
/// changes. The quantile is the quietest tenth. Bins 1 and up are smoothed over five bins; 0 Hz,
/// below the lowest notes, is kept apart.
void QuietMomentNoise(std::span<float> quantiles, std::span<float> noise);

}  // namespace sonavex::models
