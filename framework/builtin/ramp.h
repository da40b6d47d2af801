#pragma once

#include <array>
#include <cstdint>

#include "framework/effect_engine.h"

namespace sonavex {

/// A straight line over a ramp's length, and how far along it the stream is.
struct RampLine {
    float start;
    float rise;
    double positionFrames;
    float lengthFrames;
};

/// Moves the pan (stereo only) or the gain linearly over a set length. Frames past that length are
/// dropped, which is how a host learns that the ramp has ended.
class CRamp final : public EffectEngine {
public:
    /// DSP_ID_PAN_RAMP or DSP_ID_GAIN_RAMP.
    explicit CRamp(DSP_ID id);

    HRESULT CheckFormat(const AudioFormat& format) const override;
    /// Keeps the position and the length.
    HRESULT SetInputType(const AudioFormat& format) override;
    HRESULT GetBufferInfo(BufferInfo& info) override;
    HRESULT GetParamInfo(uint32_t index, ParamInfo& info) const override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    BlockResult Process(ByteSpan in, WritableByteSpan out) override;
    HRESULT Reset() override;

private:
    RampLine CurrentLine() const;

    bool m_pans;
    AudioFormat m_format{};
    uint64_t m_positionFrames = 0;
    uint64_t m_lengthFrames = 0;
    // At the start and at the end.
    std::array<float, 2> m_pan{};
    std::array<uint32_t, 2> m_gainPercent{};
};

}  // namespace sonavex
