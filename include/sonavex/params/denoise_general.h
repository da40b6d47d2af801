#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_DENOISE_GENERAL. Setting any but kPreset selects the custom preset.
namespace sonavex::params::denoise_general {

enum Index : uint32_t {
    kStrength = 0,       ///< int32_t, percent.
    kResidualLevel = 1,  ///< int32_t, percent: how much of a smoothed background is put back.
    kPreset = 2,         ///< uint32_t: 0 is the default, 1 the custom preset.
    kPreview = 3,        ///< bool: process the mean of all channels only.
};

}  // namespace sonavex::params::denoise_general
