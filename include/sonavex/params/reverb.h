#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_REVERB. Every value is a uint32_t, in percent unless noted, and is
/// clamped. Any change but that of a level cuts the running tail off.
namespace sonavex::params::reverb {

enum Index : uint32_t {
    kReverberance = 0,
    kRoomScale = 1,
    kWetLevel = 2,
    kPreset = 3,    ///< 1..4. Reads 0 once another parameter has been set.
    kPreDelay = 4,  ///< Milliseconds.
    kHfDamping = 5,
    kStereoDepth = 6,  ///< Stored, but inaudible: each channel has a room of its own.
    kDryLevel = 7,
};

}  // namespace sonavex::params::reverb
