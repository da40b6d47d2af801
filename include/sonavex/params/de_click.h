#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_DECLICKV2.
namespace sonavex::params::de_click {

enum Index : uint32_t {
    kSensitivity = 0,  ///< uint32_t. A value above 100 is answered S_OK, but not taken.
};

}  // namespace sonavex::params::de_click
