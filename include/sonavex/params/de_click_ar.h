#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_DECLICK_AR. None is available before a format is set. The first
/// three read back as they were set, and are clamped only for use.
namespace sonavex::params::de_click_ar {

enum Index : uint32_t {
    kThreshold = 0,      ///< float, in standard deviations of the prediction error.
    kMergeDistance = 1,  ///< int32_t, samples: damage this close together is repaired as one.
    kClickLength = 2,    ///< int32_t, samples.
    kPreset = 3,         ///< uint32_t.
    kLinkChannels = 4,   ///< bool. Every channel gets the output of channel 0.
};

/// The preset that edits go to.
inline constexpr uint32_t kCustomPreset = 3;

}  // namespace sonavex::params::de_click_ar
