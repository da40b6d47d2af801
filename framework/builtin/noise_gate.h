#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/effect_engine.h"
#include "framework/preset_choice.h"

namespace sonavex {

/// Silences float audio while the peaks of its 10 ms blocks stay below a threshold. It has no
/// latency, and refuses a call of less than one such block.
class CNoiseGate final : public EffectEngine {
public:
    struct Settings {
        float thresholdDb;
        uint32_t attackMs;
        uint32_t releaseMs;
        uint32_t holdMs;
    };

    CNoiseGate();

    HRESULT CheckFormat(const AudioFormat& format) const override;
    /// Keeps the gate's state.
    HRESULT SetInputType(const AudioFormat& format) override;
    HRESULT GetBufferInfo(BufferInfo& info) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    BlockResult Process(ByteSpan in, WritableByteSpan out) override;
    HRESULT Reset() override;

private:
    enum class State { kAttack, kRelease, kOpen, kClosed, kHold };

    void FollowLevel(bool isLoud, bool isQuiet);
    void Enter(State state);
    void LeaveExpiredState();
    void Gate(ByteSpan in, uint8_t* out);
    uint64_t FramesOf(uint32_t milliseconds) const;

    AudioFormat m_format{};
    std::size_t m_blockFrames = 0;
    Settings m_settings{-20.0f, 50, 150, 100};
    PresetChoice m_preset;

    State m_state = State::kClosed;
    uint64_t m_framesInState = 0;
};

}  // namespace sonavex
