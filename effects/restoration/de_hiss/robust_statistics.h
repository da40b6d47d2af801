#pragma once

#include <cstddef>
#include <span>

// No range may be empty or hold a NaN.

namespace sonavex::dehiss {

/// The median distance of sorted values from `centre`; the upper middle one for an even count.
float WindowMad(std::span<const float> sorted, float centre);
/// The same around the values' own upper median.
float ArrayMad(std::span<const float> sorted);

/// Around the values' mean, divided by their count.
float WindowVariance(std::span<const float> values);

}  // namespace sonavex::dehiss
