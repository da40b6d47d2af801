#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_DEREVERB. Setting one of the first two selects the custom preset.
namespace sonavex::params::de_reverb {

enum Index : uint32_t {
    kStrength = 0,       ///< int32_t, percent.
    kResidualLevel = 1,  ///< int32_t, percent: how much of a smoothed ambience is put back.
    kPreset = 2,         ///< uint32_t: 0 is the default, 1 the custom preset.
    kLastBlock = 3,      ///< bool: calls also give out what is held back. Reset clears it.
    kPreview = 4,        ///< bool: process a mono downmix only.
};

}  // namespace sonavex::params::de_reverb
