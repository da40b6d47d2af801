#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_EQ_ECHO.
namespace sonavex::params::eq_echo {

enum Index : uint32_t {
    kPreset = 0,     ///< int32_t, 0..5. 0 is custom, which any other setting selects.
    kFirstBand = 1,  ///< float, dB of the echoes at 31.25 Hz. Each further index is an octave up.
    kLastBand = 10,  ///< 16 kHz.
    kDelay = 11,     ///< float, 0..2000 ms between echoes.
    kDecay = 12,     ///< float, 0..1: each echo's level against the one before.
    kUnused = 13,    ///< uint32_t. Announced, but neither set nor read.
};

}  // namespace sonavex::params::eq_echo
