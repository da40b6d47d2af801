#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_SPECTRAL_RECOVERY. Setting any but kPreset selects the custom
/// preset. Previewing and learning overwrite the first input plane with the mean of all channels.
namespace sonavex::params::spectral_recovery {

enum Index : uint32_t {
    kCutoff = 0,         ///< int32_t, Hz. The band above it is rebuilt.
    kCrossfade = 1,      ///< int32_t, the width of the blend below the cutoff in steps of 12 Hz.
    kRestoredLevel = 2,  ///< int32_t, percent.
    kPreset = 3,         ///< uint32_t: 0 is the default, 1 the custom preset.
    kPreview = 4,        ///< bool: process the mean of all channels only.
    kLearn = 5,          ///< bool: give no audio, and set kCutoff to the edge of the material.
};

}  // namespace sonavex::params::spectral_recovery
