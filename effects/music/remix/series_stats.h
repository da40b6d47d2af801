#pragma once

#include <cstddef>
#include <span>

namespace sonavex::remix {

/// out[i] = the mean of in[i - width / 2 .. i + width / 2], cut at both ends of the series.
void MovingAverage(std::span<const float> in, std::span<float> out, std::size_t width);

struct OtsuSplit {
    std::size_t last;  ///< The lower class is values 0..last.
    float score;
};

/// Otsu's threshold on values sorted ascending: the first split that best separates the means of
/// the two classes. Fewer than two values, or no separation at all, give {0, 0}.
OtsuSplit SplitByOtsu(std::span<const float> sorted);

}  // namespace sonavex::remix
