#pragma once

#include <cstdint>

#include "effects/timepitch/pitch_shift_v2/pitch_shift_engine.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// Shifts the pitch finely and keeps the duration and the attacks. Empty blocks end a pass, which
/// is then exactly as long as its input; Reset starts the next.
class FxPitchShiftv2 final : public PlanarEffect {
public:
    FxPitchShiftv2();

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    HRESULT Reset() override;

private:
    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override { return {4096, 32768}; }
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    CPitchShiftEngine m_engine;
};

}  // namespace sonavex
