#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_EQUALISER.
namespace sonavex::params::equaliser {

enum Index : uint32_t {
    kPreset = 0,     ///< uint32_t, 0..15. 0 is custom, which setting a band selects.
    kFirstBand = 1,  ///< float, dB at 31.25 Hz. Each further index is an octave higher.
    kLastBand = 10,  ///< 16 kHz.
};

}  // namespace sonavex::params::equaliser
