#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_NOISE_GATE.
namespace sonavex::params::noise_gate {

enum Index : uint32_t {
    kThreshold = 0,  ///< float, dB. The gate closes 3 dB lower.
    kAttack = 1,     ///< uint32_t, ms.
    kRelease = 2,    ///< uint32_t, ms.
    kHold = 3,       ///< uint32_t, ms.
    kPreset = 4,     ///< uint32_t; 0 is the custom setting.
};

}  // namespace sonavex::params::noise_gate
