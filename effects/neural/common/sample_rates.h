#pragma once

#include <cstdint>

#include "sonavex/audio_format.h"
#include "sonavex/result.h"

namespace sonavex::neural {

/// 44100 for the multiples and divisors of that rate, and 48000 for all others.
constexpr uint32_t BaseRateOf(uint32_t rate) {
    return rate % 44100 == 0 || 44100 % rate == 0 ? 44100 : 48000;
}

/// For the effects that resample whole seconds of audio, whose work and memory grow with the ratio.
constexpr HRESULT CheckResamplable(const AudioFormat& format) {
    return format.nSamplesPerSec >= 100 && format.nSamplesPerSec <= 768000 ? S_OK : E_INVALIDARG;
}

}  // namespace sonavex::neural
