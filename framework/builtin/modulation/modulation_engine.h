#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/effect_engine.h"
#include "framework/preset_choice.h"

namespace sonavex {

/// What chorus, phaser and flanger share: float planes, an LFE channel that passes unchanged,
/// tables that every accepted setting rebuilds, and a short blend that hides the resulting jump.
class ModulationEngine : public EffectEngine {
public:
    HRESULT CheckFormat(const AudioFormat& format) const final;
    HRESULT SetInputType(const AudioFormat& format) final;
    HRESULT GetBufferInfo(BufferInfo& info) final;
    /// Like SetParam and GetParam, S_OK even for an index past the last.
    HRESULT GetParamInfo(uint32_t index, ParamInfo& info) const final;
    HRESULT SetParam(uint32_t index, const void* value) final;
    BlockResult ProcessPlanar(const uint8_t* const* in, std::size_t inBytes, uint8_t* const* out,
                              std::size_t roomBytes) final;
    HRESULT Reset() final;

protected:
    /// The planes of one modulated channel. They may be the same memory.
    struct Plane {
        const float* in;
        float* out;
    };

    /// `heldSeconds` is the most of the stream that the engine holds at once, blocks and state.
    ModulationEngine(ParamTable params, double heldSeconds)
        : EffectEngine(params, Samples::kNative, Layout::kPlanar), m_heldSeconds(heldSeconds) {}

    /// Stores a value; false when it is out of range.
    virtual bool TakeParam(uint32_t index, const void* value) = 0;
    virtual void AllocateChannels(std::size_t count) = 0;
    /// Rebuilds the tables from the settings and rewinds the modulation.
    virtual void Rebuild() = 0;
    /// Forgets the audio and rewinds the modulation.
    virtual void Clear() = 0;
    virtual void Render(std::span<const Plane> planes, std::size_t frames) = 0;

    uint32_t SampleRate() const { return m_format.nSamplesPerSec; }
    float ToFrames(float seconds) const { return seconds * static_cast<float>(SampleRate()); }
    /// Rounded to nearest.
    std::size_t ToWholeFrames(float seconds) const;

    static float ClampToFullScale(float sample) { return std::min(std::max(sample, -1.0f), 1.0f); }
    /// The feedback that a loop applies. The ends of the range behave as their neighbours, so
    /// that the loop's gain stays below 1 and the loop cannot build up to full scale.
    static float LoopFeedback(float feedback) {
        constexpr float kMost = 0.99f;
        return std::min(std::max(feedback, -kMost), kMost);
    }

    template <typename T>
    static bool TakeInRange(T value, T low, T high, T& setting) {
        const bool inRange = value >= low && value <= high;
        if (inRange) setting = value;
        return inRange;
    }
    template <typename T>
    static bool TakeInRange(const void* value, T low, T high, T& setting) {
        return TakeInRange(ReadParam<T>(value), low, high, setting);
    }
    /// The host's milliseconds, as seconds.
    static bool TakeSeconds(const void* milliseconds, float low, float high, float& setting) {
        return TakeInRange(ReadParam<float>(milliseconds) / 1000.0f, low, high, setting);
    }
    template <typename Settings, std::size_t kCount>
    bool TakePreset(const void* value, const Settings (&presets)[kCount], Settings& settings) {
        return m_preset.Select(ReadParam<uint32_t>(value), presets,
                               [&settings](const Settings& preset) { settings = preset; });
    }
    bool TakeLfoOffset(const void* value) {
        return TakeInRange<uint32_t>(value, 0, UINT32_MAX, m_lfoOffset);
    }

    PresetChoice m_preset;
    uint32_t m_lfoOffset = 0;

private:
    static constexpr std::size_t kBlendFrames = 20;

    bool IsLfe(std::size_t channel) const { return m_format.nChannels >= 5 && channel == 3; }
    /// Starts a blend from the last output towards what the changed tables give.
    void StartBlend();
    /// Carries on the blend that a change started, over as many blocks as it takes.
    void BlendAfterChange(std::size_t frames);

    double m_heldSeconds;
    AudioFormat m_format{};
    std::vector<Plane> m_planes;
    std::vector<float> m_lastOut;
    std::vector<float> m_blendFrom;          // the output before the change, per modulated channel
    std::size_t m_blendDone = kBlendFrames;  // frames of the blend behind us
};

}  // namespace sonavex
