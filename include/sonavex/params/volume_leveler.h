#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_VOLUME_LEVELER.
namespace sonavex::params::volume_leveler {

enum Index : uint32_t {
    kAmount = 0,  ///< float. -1 evens the level out, 0 changes nothing, +1 doubles the differences.
    kPass = 1,    ///< Pass.
};

enum Pass : uint32_t { kAnalyse = 0, kApply = 1 };

}  // namespace sonavex::params::volume_leveler
