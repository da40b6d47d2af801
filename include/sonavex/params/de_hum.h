#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_DEHUM.
namespace sonavex::params::de_hum {

enum Index : uint32_t {
    kFrequency = 0,  ///< uint32_t, Hz. Reset in detect mode stores what was found here, or 0.
    kHarmonics = 1,  ///< uint32_t, the number of notches. Only the low 16 bits are read.
    kSlope = 2,      ///< float, 0..1: how far the level rises towards the last harmonic.
    kMode = 3,       ///< Mode
    /// Set as one int32_t in dB, of which the low 16 bits are read. Read back as one int32_t per
    /// harmonic: offer room for kMaxHarmonics.
    kLevel = 4,
    kWidth = 5,   ///< uint32_t; higher is narrower. Only the low 16 bits are read.
    kPreset = 6,  ///< int32_t. Reads kNoPreset when the settings match none.
};

enum Mode : uint32_t {
    kRemove = 0,
    kDetect = 1,   ///< Listens, and gives no audio.
    kHumOnly = 2,  ///< Gives what kRemove would take away.
};

inline constexpr int32_t kMaxHarmonics = 8;
inline constexpr int32_t kNoPreset = 5;

}  // namespace sonavex::params::de_hum
