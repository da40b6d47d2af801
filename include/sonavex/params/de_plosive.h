#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_DEPLOSIVE. Values out of range are clamped.
namespace sonavex::params::de_plosive {

enum Index : uint32_t {
    kLastBlock = 0,    ///< bool. While it is set, every block ends a stream.
    kCutoff = 1,       ///< int32_t, Hz: the top of the band that is lowered.
    kSensitivity = 2,  ///< int32_t
    kStrength = 3,     ///< int32_t
    kPreset = 4,       ///< int32_t. Changing one of the three settings makes it kCustomPreset.
};

inline constexpr int32_t kCustomPreset = 5;

}  // namespace sonavex::params::de_plosive
