#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_ROOM_REVERB.
namespace sonavex::params::room_reverb {

enum Index : uint32_t {
    kSize = 0,    ///< float, 0..1, kept in thousandths like the next two.
    kDecay = 1,   ///< float, 0..1 for a reverberation time of 0.2 to 3 s.
    kAmount = 2,  ///< float, 0..1: the reverberation that is added to the signal.
    kWet = 3,     ///< float, 0..1: fades from the input to that sum. 1 at first.
    kPreset = 4,  ///< int32_t, 0..4. 0 is custom, which any other setting selects.
};

}  // namespace sonavex::params::room_reverb
