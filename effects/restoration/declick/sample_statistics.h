#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/numeric/vector_math.h"

namespace sonavex::declick {

/// 0 for fewer than two samples.
inline float MeanAbs(std::span<const float> samples) {
    if (samples.size() < 2) return 0.0f;
    float sum = 0.0f;
    for (const float sample : samples) sum += std::abs(sample);
    return sum / (static_cast<float>(samples.size()) + 0.001f);
}

/// 0 for no values.
inline float Mean(std::span<const float> values) {
    return values.empty()
               ? 0.0f
               : static_cast<float>(numeric::Sum(values) / static_cast<double>(values.size()));
}

/// Reorders the values, of which there must be at least one.
inline float Median(std::span<float> values) {
    const auto middle = values.begin() + std::ssize(values) / 2;
    std::ranges::nth_element(values, middle);
    return *middle;
}

}  // namespace sonavex::declick
