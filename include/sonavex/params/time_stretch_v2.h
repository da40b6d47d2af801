#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_TIME_STRETCH_V2.
namespace sonavex::params::time_stretch_v2 {

enum Index : uint32_t {
    kMono = 0,       ///< bool. Stretches the first channel only and copies it to the others.
    kSpeed = 1,      ///< double. 0.1..10, or 0.001..1000 while the pitch is not kept.
    kKeepPitch = 2,  ///< bool
};

}  // namespace sonavex::params::time_stretch_v2
