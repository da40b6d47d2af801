#pragma once

#include <cstdint>
#include <vector>

#include "effects/dynamics/ducking/segments.h"
#include "effects/dynamics/ducking/window_meter.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// Finds where one or more tracks are loud, so that a host can lower another under them. Each
/// track is one pass, ended by Reset; passes are never forgotten. It gives no audio.
class AudioDucking final : public PlanarEffect {
public:
    AudioDucking();

    /// Takes integer formats too. A refusal keeps the earlier format.
    HRESULT SetInputType(const AudioFormat* format) override;
    HRESULT GetInputType(AudioFormat*) override { return E_NOTIMPL; }
    HRESULT GetBufferInfo(BufferInfo* info) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    HRESULT Reset() override;
    /// The planes hold floats whatever the format says; only the count goes by the format.
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;

private:
    BlockFrames PreferredBlock() const override { return {FramesInFractionOfSecond(2), 0}; }
    Output OutputKind() const override { return Output::kNone; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    std::size_t SecondChannel() const { return Channels() > 1 ? 1 : 0; }
    void AccumulateInterleaved(const uint8_t* samples, std::size_t frames);
    HRESULT CopySegments(void* record) const;

    ducking::WindowMeter m_meter;
    std::vector<ducking::Pass> m_endedPasses;
    uint32_t m_sensitivity = 0;
    std::vector<ducking::Segment> m_segments;
};

}  // namespace sonavex
