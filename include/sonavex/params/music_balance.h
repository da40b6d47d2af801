#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_MUSIC_BALANCE.
namespace sonavex::params::music_balance {

enum Index : uint32_t {
    kVocalsLevel = 0,         ///< float, dB. -30 and below mutes.
    kAccompanimentLevel = 1,  ///< float, dB. Only below -30 mutes.
};

}  // namespace sonavex::params::music_balance
