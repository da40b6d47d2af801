#pragma once

#include "framework/builtin/modulation/lfo.h"
#include "framework/builtin/modulation/modulation_engine.h"

namespace sonavex {

/// Adds up to 16 delayed copies, each swept by its own oscillator with settings spread around the
/// host's.
class CChorus final : public ModulationEngine {
public:
    struct Settings {
        uint32_t voices;
        float delaySeconds;
        float voiceLevel;
        float rateHz;
        float depthSeconds;
        float dry;
        float wet;
    };

    CChorus();

    HRESULT GetParam(uint32_t index, void* value) override;

private:
    struct Voice {
        float level;
        Lfo delayFrames;
    };

    bool TakeParam(uint32_t index, const void* value) override;
    bool TakeSetting(uint32_t index, const void* value);
    void AllocateChannels(std::size_t count) override;
    void Rebuild() override;
    void Clear() override;
    void Render(std::span<const Plane> planes, std::size_t frames) override;

    Settings m_settings{1, 0.02f, 0.0f, 0.1f, 0.0f, 1.0f, 1.0f};
    std::vector<Voice> m_voices;
    std::vector<LineTap> m_taps;  // of the current frame, one per voice
    std::vector<std::vector<float>> m_lines;
    std::size_t m_writePosition = 0;
};

}  // namespace sonavex
