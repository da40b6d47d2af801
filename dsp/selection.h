#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

// Order statistics of float values, none of which may be NaN.

namespace sonavex {

/// The value that would stand at `rank` (0 for the smallest) if the values were sorted. Reorders
/// them, and `rank` lies within them. Inline, so that a short window of known length stays quick.
inline float SelectRank(std::span<float> values, std::size_t rank) {
    const auto place = values.begin() + static_cast<std::ptrdiff_t>(rank);
    std::nth_element(values.begin(), place, values.end());
    return *place;
}
/// The lower of the two middle values for an even count, at rank (count - 1) / 2. Reorders them,
/// and they are not empty.
inline float LowerMedian(std::span<float> values) {
    return SelectRank(values, (values.size() - 1) / 2);
}
/// The same for values that are not negative, without reordering them: it settles the result bit
/// by bit, by counting, which vectorises and is several times quicker than partitioning.
float LowerMedianOfMagnitudes(std::span<const float> magnitudes);

/// How many values lie below `limit`: where it would go in sorted values. Counting has no branches
/// to mispredict, unlike a binary search, and is the quicker for the hundred or so values of a
/// window.
std::size_t CountBelow(std::span<const float> values, float limit);

}  // namespace sonavex
