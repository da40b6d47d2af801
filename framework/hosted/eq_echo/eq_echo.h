#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/block_delay.h"
#include "framework/preset_choice.h"
#include "platform/com/com_ptr.h"
#include "sonavex/companions/effects_object.h"
#include "sonavex/effect.h"

namespace sonavex {

/// Adds up to ten seconds of evenly spaced echoes to float planes. The echoes have passed the
/// equaliser of the effects object once, at 16 bits; the dry signal has not. A setter that answers
/// false has changed nothing.
class CEqEcho {
public:
    /// Without an object, only the getters of the echo's own settings may be used.
    explicit CEqEcho(ComPtr<IEffectsObject> equaliser);

    bool HasEqualiser() const { return m_equaliser != nullptr; }
    /// Takes a well-formed float format. Settings are kept.
    bool Initialize(const AudioFormat& format);
    const AudioFormat& Format() const { return m_format; }
    bool GetBufferSizes(BufferInfo& info) const;

    bool SetPreset(uint32_t number);
    uint32_t GetPreset() const { return m_preset.Number(); }
    bool SetBandGain(uint32_t band, float gainDb, bool resetPreset);
    float GetBandGain(uint32_t band) const;
    bool SetDelay(float seconds);
    float GetDelay() const { return m_delaySeconds; }
    bool SetDecay(float decay);
    float GetDecay() const { return m_decay; }
    /// A number that is kept for the caller, and that processing does not read.
    void SetUserValue(uint32_t value) { m_userValue = value; }
    uint32_t GetUserValue() const { return m_userValue; }

    /// An output plane may be its input plane. The result is clamped to full scale.
    bool Process(const float* const* in, float* const* out, std::size_t frames);
    void Reset();

private:
    void RebuildTaps();
    bool Equalise(const float* const* in, std::size_t first, std::size_t frames);
    void AddEchoes(std::size_t channel, std::span<float> samples);
    /// The equaliser answers mono with two channels.
    std::size_t EqualisedChannels() const { return std::max<std::size_t>(m_format.nChannels, 2); }

    ComPtr<IEffectsObject> m_equaliser;
    AudioFormat m_format{};
    float m_delaySeconds = 0.0f;
    float m_decay = 0.0f;
    uint32_t m_userValue = 0;
    PresetChoice m_preset;

    std::size_t m_spacingFrames = 0;
    std::vector<float> m_tapGains;
    std::vector<BlockDelay> m_rings;
    std::vector<int16_t> m_pcmIn;
    std::vector<int16_t> m_pcmOut;
};

}  // namespace sonavex
