/*
 * Finds a median and a count by full passes over the values, which are left as they stand.
 */
#include "dsp/selection.h"

#include <bit>
#include <cstdint>

#include "platform/numeric/simd.h"

namespace sonavex {

// Floats that are not negative are ordered like their bit patterns.
SONAVEX_HOT_LOOP float LowerMedianOfMagnitudes(std::span<const float> magnitudes) {
    const auto rank = static_cast<int32_t>((magnitudes.size() - 1) / 2);
    int32_t median = 0;
    for (int32_t bit = 1 << 30; bit != 0; bit >>= 1) {
        int32_t below = 0;
        for (const float value : magnitudes)
            below += std::bit_cast<int32_t>(value) < (median | bit);
        // A bit stays only if at most `rank` values lie below the pattern that includes it: for 1,
        // 2, 3, 4 the rank is 1 and the result 2.
        median |= below <= rank ? bit : 0;
    }
    return std::bit_cast<float>(median);
}

SONAVEX_HOT_LOOP std::size_t CountBelow(std::span<const float> values, float limit) {
    int32_t count = 0;
    for (const float value : values) count += value < limit;
    return static_cast<std::size_t>(count);
}

}  // namespace sonavex
