#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "effects/timepitch/pitch_shift/pitch_shifter.h"
#include "effects/timepitch/voice_changer/envelope_shifter.h"
#include "effects/timepitch/voice_changer/robotiser.h"
#include "effects/timepitch/voice_morpher/voice_morpher.h"

namespace sonavex::voice {

/// The voice changer's engines for one channel. A stage that is switched off keeps what it holds.
class ChannelChain {
public:
    struct Stages {
        bool semitoneShift;
        bool morph;
        bool robot;
    };

    explicit ChannelChain(uint32_t sampleRate);

    /// Within CPitchShifter::kMaxStep either way.
    void SetStep(int32_t step) { m_shifter.SetParam(step); }
    void SetMorphSemitones(float semitones) { m_morpher.SetSemitones(semitones); }
    /// 0 raises the morpher's formants, 1 lowers them and 0.5 is close to neutral.
    void SetFormantAmount(float amount);

    /// The most that any one engine gives for `frames` frames of input.
    std::size_t LargestOutput(std::size_t frames) const;

    /// Appends whatever the stages have finished, clipped at full scale.
    void Process(std::span<const float> input, Stages stages, SampleQueue& output);
    void Reset();
    /// Sets the semitone shifter up afresh at step 0, as a new chain has it, keeping the room its
    /// buffers have grown to. Reset leaves it the rounding of its hops.
    void RenewShifter();
    /// Makes room in every stage, once, for `frames` frames at a time from the stage before it.
    void Reserve(std::size_t frames);

private:
    uint32_t m_sampleRate;
    float m_nyquistHz;
    CPitchShifter m_shifter;
    CVoiceSpectralEngine m_envelopeShifter;
    VoiceMorpher m_morpher;
    CVoiceStage m_robotiser;
    SampleQueue m_stageInput;
    SampleQueue m_stageOutput;
};

}  // namespace sonavex::voice
