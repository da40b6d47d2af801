#pragma once

#include "framework/builtin/modulation/lfo.h"
#include "framework/builtin/modulation/modulation_engine.h"

namespace sonavex {

/// One short swept delay with feedback. Each further channel reads the sweep later.
class CFlanger final : public ModulationEngine {
public:
    struct Settings {
        float delaySeconds;
        float depthSeconds;
        float feedback;
        float mix;
        float rateHz;
        LfoShape waveform;
        float stereoPhase;
    };

    CFlanger();

    HRESULT GetParam(uint32_t index, void* value) override;

private:
    struct Channel {
        std::vector<float> line;
        float feedbackSample = 0.0f;
    };

    /// Unlike those of chorus and phaser, a setting leaves the preset number alone.
    bool TakeParam(uint32_t index, const void* value) override;
    void AllocateChannels(std::size_t count) override;
    void Rebuild() override;
    void Clear() override;
    void Render(std::span<const Plane> planes, std::size_t frames) override;

    Settings m_settings{0.0f, 0.0f, -1.0f, 0.0f, 0.1f, LfoShape::kSine, 0.0f};
    Lfo m_delayFrames;
    std::vector<Channel> m_channels;
    std::size_t m_writePosition = 0;  // moves backwards, so older samples lie ahead of it
};

}  // namespace sonavex
