#pragma once

#include <cstdint>
#include <vector>

namespace sonavex::eqmatch {

/// Magnitudes of evenly spaced bins from 0 Hz up to, but not including, half the rate.
struct Spectrum {
    int32_t rateHz = 0;
    std::vector<float> values;
};

struct CurvePoint {
    float frequency;  ///< 1 is half the sample rate.
    float gain;
};

/// The gain for each bin of `target` that moves its shape towards that of `reference`, whatever
/// their levels. It has no ceiling and no smoothing. Neither spectrum may be empty.
std::vector<CurvePoint> MatchCurve(const Spectrum& reference, const Spectrum& target,
                                   float strength);

}  // namespace sonavex::eqmatch
