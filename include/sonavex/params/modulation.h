#pragma once

#include <cstdint>

// Parameter indices of DSP_ID_CHORUS, DSP_ID_PHASER and DSP_ID_FLANGER. Values are floats unless
// noted. One that is out of range is answered S_OK and not taken. Preset 0 is the custom setting.

namespace sonavex::params::chorus {

enum Index : uint32_t {
    kVoices = 0,  ///< uint32_t.
    kDelay = 1,   ///< ms.
    kVoiceLevel = 2,
    kRate = 3,       ///< Hz.
    kDepth = 4,      ///< ms.
    kLfoOffset = 5,  ///< uint32_t: the frame at which the modulation starts.
    kPreset = 6,     ///< uint32_t.
    kDry = 7,
    kWet = 8,
};

}  // namespace sonavex::params::chorus

namespace sonavex::params::phaser {

enum Index : uint32_t {
    kStages = 0,  ///< uint32_t.
    kMix = 1,
    kRate = 2,   ///< Hz.
    kPhase = 3,  ///< uint32_t, degrees.
    kDepth = 4,
    kFeedback = 5,
    kLfoOffset = 6,  ///< uint32_t, frames.
    kPreset = 7,     ///< uint32_t.
};

}  // namespace sonavex::params::phaser

namespace sonavex::params::flanger {

enum Index : uint32_t {
    kDelay = 0,  ///< ms.
    kDepth = 1,  ///< ms.
    kFeedback = 2,
    kMix = 3,
    kRate = 4,         ///< Hz.
    kWaveform = 5,     ///< uint32_t: 0 sine, 1 triangle.
    kStereoPhase = 6,  ///< The share of a period between one channel and the next.
    kLfoOffset = 7,    ///< uint32_t, frames.
    kPreset = 8,       ///< uint32_t.
};

}  // namespace sonavex::params::flanger
