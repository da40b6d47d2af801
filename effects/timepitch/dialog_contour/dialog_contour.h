#pragma once

#include <cstdint>
#include <span>

#include "effects/timepitch/voice_morpher/voice_morpher.h"

namespace sonavex::voice {

/// The morpher of one channel of dialog.
class DialogContour : public VoiceMorpher {
public:
    explicit DialogContour(uint32_t sampleRate);

    /// A `formantFollow` of 1 moves the formants a fixed step in the direction of the shift,
    /// however small that is; -1 moves them the other way.
    void SetPitch(float semitones, float formantFollow);
    /// Pushes out some of what the morpher holds.
    void DrainSilence(SampleQueue& output);
    /// The same into a block of fixed length, cut or filled up with silence.
    void DrainSilence(std::span<float> block);

private:
    SampleQueue m_drained;
};

}  // namespace sonavex::voice
