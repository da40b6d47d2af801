#pragma once

#include <array>

#include "framework/builtin/modulation/lfo.h"
#include "framework/builtin/modulation/modulation_engine.h"

namespace sonavex {

/// A chain of first-order all-passes with a swept coefficient and feedback around it.
class CPhaser final : public ModulationEngine {
public:
    static constexpr uint32_t kMaxStages = 25;

    struct Settings {
        uint32_t stages;
        float mix;
        float rateHz;
        uint32_t phaseDeg;
        float depth;
        float feedback;
    };

    CPhaser();

    HRESULT GetParam(uint32_t index, void* value) override;

private:
    struct Channel {
        std::array<float, kMaxStages> stages{};
        float feedbackSample = 0.0f;
    };

    bool TakeParam(uint32_t index, const void* value) override;
    bool TakeSetting(uint32_t index, const void* value);
    void AllocateChannels(std::size_t count) override { m_channels.resize(count); }
    void Rebuild() override;
    void Clear() override;
    void Render(std::span<const Plane> planes, std::size_t frames) override;

    Settings m_settings{1, 0.0f, 0.1f, 0, 0.0f, -1.0f};
    Lfo m_coefficient;
    std::vector<Channel> m_channels;
};

}  // namespace sonavex
