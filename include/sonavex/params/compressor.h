#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_COMPRESSOR. Every value is a float: thresholds and the gain in dB,
/// times in milliseconds. Setting a threshold moves the other two as far as it takes to keep
/// expander <= compressor <= limiter.
namespace sonavex::params::compressor {

enum Index : uint32_t {
    kLimiterThreshold = 0,
    kLimiterRatio = 1,
    kLimiterAttack = 2,
    kLimiterRelease = 3,
    kCompressorThreshold = 4,
    kCompressorRatio = 5,
    kCompressorAttack = 6,
    kCompressorRelease = 7,
    kExpanderThreshold = 8,
    kExpanderRatio = 9,
    kExpanderAttack = 10,
    kExpanderRelease = 11,
    kOutputGain = 12,
};

}  // namespace sonavex::params::compressor
