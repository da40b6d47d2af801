#pragma once

#include <array>
#include <cstddef>

#include "dsp/pcm.h"
#include "siblings/effects_object/settings.h"
#include "siblings/effects_object/voice_remover.h"

namespace sonavex::companion {

/// The stages of the effects object, set up for one format.
class EffectChain {
public:
    explicit EffectChain(const AudioFormat& format);

    /// Takes the settings over without disturbing the signal.
    void Tune(const Settings& settings);
    /// Mono is written as two equal channels. `out` may be `in` unless the frames grow.
    void Process(const uint8_t* in, uint8_t* out, std::size_t frames);
    void Reset();

private:
    bool IsNeutral() const;
    void Copy(const uint8_t* in, uint8_t* out, std::size_t frames) const;
    void Load(ByteSpan in, std::size_t frames);
    void RunStages();
    /// Returns the bytes written.
    std::size_t Store(uint8_t* out);
    std::array<uint8_t*, kMaxChannels> PlaneBytes();

    SampleType m_type;
    std::size_t m_channels;
    Equaliser m_equaliser;
    RoomReverb m_reverb;
    VoiceRemover m_voiceRemover;
    LayoutMixer m_mixer;

    Chunk m_chunk;
    std::array<float, Chunk::kMaxFrames * kMaxChannels> m_interleaved{};
};

}  // namespace sonavex::companion
