#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_PITCH_SHIFT.
namespace sonavex::params::pitch_shift {

enum Index : uint32_t {
    kStep = 0,  ///< int32_t, whole semitones. Setting it drops the audio that the effect holds.
};

}  // namespace sonavex::params::pitch_shift
