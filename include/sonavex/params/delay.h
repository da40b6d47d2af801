#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_DELAY. The whole numbers are set as int16_t (the low half of a
/// 32-bit value will do) and read back as int32_t. Every change empties the delay lines.
namespace sonavex::params::delay {

enum Index : uint32_t {
    kTime = 0,          ///< Milliseconds.
    kDryLevel = 1,      ///< Percent.
    kDelayedLevel = 2,  ///< Percent.
    kFeedback = 3,      ///< Percent; the echoes grow above 100.
    kPosition = 4,      ///< float, 0..1: the time again, on a roughly logarithmic scale.
};

}  // namespace sonavex::params::delay
