#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_STEREO_EXPANDER. Every value is an int32_t and is clamped.
namespace sonavex::params::stereo_expander {

enum Index : uint32_t {
    kWidth = 0,  ///< Percent; 0 is mono. Setting it selects kCustomPreset.
    kPan = 1,    ///< Negative is to the left. Setting it selects kCustomPreset.
    kPreset = 2,
};

/// Holds the width and the pan that were last set.
inline constexpr uint32_t kCustomPreset = 7;

}  // namespace sonavex::params::stereo_expander
