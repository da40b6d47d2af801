#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_UPMIX.
namespace sonavex::params::upmix {

enum Index : uint32_t {
    kChannels = 0,  ///< uint32_t: 2, 6 or 8.
    /// uint32_t, 0..2: normal, wide or narrow. Stereo and surround output each keep their own, so
    /// set the channels first.
    kMode = 1,
};

}  // namespace sonavex::params::upmix
