#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_FADE, DSP_ID_PAN_RAMP and DSP_ID_GAIN_RAMP.
namespace sonavex::params::ramp {

enum Index : uint32_t {
    kStart = 0,  ///< uint32_t percent; for the pan ramp a float from -1 (left) to 1 (right).
    kEnd = 1,    ///< The same.
    /// In bytes: uint64_t for the ramps, uint32_t for the fade, which counts a float stream as
    /// 16-bit samples.
    kLength = 2,
};

}  // namespace sonavex::params::ramp
