#pragma once

#include <cstddef>
#include <cstdint>

/// Parameter indices of DSP_ID_DENOISE.
namespace sonavex::params::de_noise {

enum Index : uint32_t {
    kLastBlock = 0,  ///< bool: blocks end their pass until it is cleared, as kMode and Reset do.
    kMode = 1,  ///< Mode. Into or out of learning, what is held is given back; the profile stays.
    kProfileSize = 2,  ///< uint32_t, read-only: the bytes of kProfile.
    kProfile = 3,      ///< NoiseProfileRecord and its levels.
    kStrength = 4,     ///< int32_t, 1..5: scales the profile by 2 (level 1) down to 0.4 (level 5).
    kFloor = 5,        ///< int32_t, 1..5: leaves the noise 3 dB (level 1) to 30 dB (level 5) down.
};

/// Higher values act as kApply.
enum Mode : uint32_t {
    kApply = 0,
    kLearn = 1,  ///< Gives no audio. The profile follows the last 1.5 s of what is sent.
    kRemovedPart = 2,
};

/// Followed by `bins` float levels in dB for each channel in turn; -200 stands for no noise.
/// A record may be loaded into a format with other channels or bins.
struct NoiseProfileRecord {
    uint32_t reserved;  ///< Neither written nor read.
    uint32_t channels;
    uint32_t sampleRate;  ///< Ignored on loading.
    uint32_t bins;
};
static_assert(sizeof(NoiseProfileRecord) == 16 && offsetof(NoiseProfileRecord, channels) == 4);
static_assert(offsetof(NoiseProfileRecord, sampleRate) == 8);
static_assert(offsetof(NoiseProfileRecord, bins) == 12);

}  // namespace sonavex::params::de_noise
