#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_LEVELER.
namespace sonavex::params::leveler {

enum Index : uint32_t {
    kPass = 0,         ///< Pass.
    kTargetLevel = 1,  ///< float, -40..-10 LUFS.
    kRange = 2,        ///< float, 3..6 dB: the spread of loudness that is left.
};

enum Pass : uint32_t { kAnalyse = 0, kApply = 1 };

}  // namespace sonavex::params::leveler
