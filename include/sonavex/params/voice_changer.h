#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_VOICE_CHANGER. All need a format to have been set.
namespace sonavex::params::voice_changer {

enum Index : uint32_t {
    kSemitoneShiftEnable = 0,  ///< bool: the semitone shift, which also raises the formants.
    kSemitoneStep = 1,         ///< int32_t. A step beyond 6 either way is ignored.
    kFinePitchEnable = 2,      ///< bool
    kFineSemitones = 3,        ///< float, of which at most 24 either way are used.
    /// float: 0 raises the formants and 1 lowers them. It acts while the fine pitch is on together
    /// with another stage, and SetInputType returns it to 0.5, which is neutral.
    kFormantAmount = 4,
    kVoicePreset = 5,    ///< int32_t, a Preset. It acts while only the fine pitch is on.
    kRobotEnable = 6,    ///< bool
    kIsLastProcess = 7,  ///< bool: the next block ends the stream. Clears itself when it has.
    kMono = 8,           ///< bool: the first channel is processed and sent to all.
};

/// All but the first set kFineSemitones.
enum Preset : int32_t {
    kNoPreset = 0,
    kLowVoice = 1,      ///< -7
    kHighVoice = 2,     ///< +5.6
    kHighestVoice = 3,  ///< +11
};

}  // namespace sonavex::params::voice_changer
