#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_NOISE_REDUCTION.
namespace sonavex::params::noise_reduction {

enum Index : uint32_t {
    kStrength = 0,  ///< float, 0..1. 0 is not quite a bypass.
    kMode = 1,      ///< Mode. Every SetInputType puts it back to kNormal.
};

/// Only the first two are advertised. Values that are not listed change nothing.
enum Mode : uint32_t {
    kNormal = 0,
    kLowCut = 1,      ///< Also cuts the lowest 500 Hz or so, in proportion to the strength.
    kLearnFixed = 2,  ///< Learns a fixed profile from three quiet moments and then holds on to it.
    kUnsmoothed = 4,  ///< No smoothing over time or across bands. Reads back as kNormal.
};

}  // namespace sonavex::params::noise_reduction
