#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_TELEPHONE_VOICE and DSP_ID_RADIO_VOICE.
namespace sonavex::params::voice_curve {

enum Index : uint32_t {
    kCurve = 0,  ///< uint32_t, 0 or 1.
};

}  // namespace sonavex::params::voice_curve
