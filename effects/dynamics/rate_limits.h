#pragma once

#include <cstdint>

namespace sonavex::dynamics {

/// Below this, windows and delay lines that are sized in time would be empty.
inline constexpr uint32_t kLowestRateHz = 200;
/// Bounds the memory of the effects whose buffers grow with the rate.
inline constexpr uint32_t kHighestRateHz = 768000;

constexpr bool IsUsableRate(uint32_t rateHz) {
    return rateHz >= kLowestRateHz && rateHz <= kHighestRateHz;
}

}  // namespace sonavex::dynamics
