#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_SILENCE and DSP_ID_NOISE.
namespace sonavex::params::generator {

enum Index : uint32_t {
    kDuration = 0,   ///< float, seconds. Setting it starts the signal anew.
    kNoiseType = 1,  ///< NoiseType; DSP_ID_NOISE only.
};

enum NoiseType : uint32_t { kWhite = 0, kPink = 1, kRandomWalk = 2 };

}  // namespace sonavex::params::generator
