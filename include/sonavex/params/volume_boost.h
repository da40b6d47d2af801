#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_VOLUME_BOOST.
namespace sonavex::params::volume_boost {

enum Index : uint32_t {
    kBoost = 0,  ///< int32_t, whole dB. Values outside the advertised 0..12 are taken too.
};

}  // namespace sonavex::params::volume_boost
