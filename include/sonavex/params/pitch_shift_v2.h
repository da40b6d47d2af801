#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_PITCH_SHIFT_V2.
namespace sonavex::params::pitch_shift_v2 {

enum Index : uint32_t {
    kPitch = 0,  ///< float, semitones. Values beyond the advertised ones act up to two octaves.
    kTransientPreservation = 1,  ///< float. 0 separates no transients, 1 separates them always.
};

}  // namespace sonavex::params::pitch_shift_v2
