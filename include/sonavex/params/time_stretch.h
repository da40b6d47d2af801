#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_TIME_STRETCH.
namespace sonavex::params::time_stretch {

enum Index : uint32_t {
    kSpeedRatio = 0,  ///< float, 0.5..2 while the pitch is kept and 0.1..10 otherwise.
    kKeepPitch = 1,   ///< bool.
};

}  // namespace sonavex::params::time_stretch
