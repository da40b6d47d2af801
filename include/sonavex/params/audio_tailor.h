#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_AUDIO_TAILOR. Set them after SetInputType, which starts neutral.
namespace sonavex::params::audio_tailor {

enum Index : uint32_t {
    kFlush = 0,  ///< bool. Makes the next block the last of its pass, and clears itself then.
    kPitch = 1,  ///< double, semitones
    kTempo = 2,  ///< double. A factor on the speed that keeps the pitch.
    kRate = 3,   ///< double. A factor on speed and pitch together.
};

}  // namespace sonavex::params::audio_tailor
