#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_DEWIND. Setting any but kPreset selects the custom preset. A
/// negative number counts as one above the maximum.
namespace sonavex::params::de_wind {

enum Index : uint32_t {
    kStrength = 0,       ///< int32_t, percent.
    kResidualLevel = 1,  ///< int32_t, percent: how much of a smoothed background is put back.
    kCutoff = 2,         ///< int32_t, Hz. Nothing above it is changed.
    kPreset = 3,         ///< uint32_t: 0 is the default, 1 the custom preset.
    kPreview = 4,        ///< bool: process the mean of all channels only.
};

}  // namespace sonavex::params::de_wind
