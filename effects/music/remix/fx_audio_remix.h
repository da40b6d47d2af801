#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/planar_buffer.h"
#include "effects/music/remix/remix_engine.h"
#include "framework/fx_inst.h"

namespace sonavex {

/// Remix to length. The host plays a song through it once and ends the pass with Reset, which
/// analyses where the song repeats itself; each read of the segment count then plans the song to
/// the target length as ranges of the input. It gives no audio.
///
/// Reset runs the analysis without the instance lock, so that another thread may read its progress
/// and abort it meanwhile; it calls nothing else of the instance while Reset runs.
class FxAudioRemix final : public CAFxInst {
public:
    FxAudioRemix();

    /// Takes any PCM or float format of 1..8 channels at 63..4096000 Hz.
    HRESULT SetInputType(const AudioFormat* format) override;
    HRESULT GetInputType(AudioFormat* format) override;
    HRESULT GetBufferInfo(BufferInfo* info) override;
    HRESULT GetParamCount(uint32_t* count) override;
    bool QueryParamFlag(const uint32_t*) override { return false; }
    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    /// The output arguments may be null; 0 bytes are reported when the count is given.
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    /// Ends the pass: analyses everything fed since the format was set (or since an import, which
    /// leaves nothing to analyse and so empties the imported result).
    HRESULT Reset() override;
    /// The planes hold floats whatever the format's width.
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;

private:
    HRESULT Plan(void* count);
    HRESULT CopyPlan(void* segments) const;
    HRESULT Import(const void* record);

    float m_targetSeconds = 60.0f;
    float m_toleranceSeconds = 1.0f;
    uint32_t m_variation = 0;
    bool m_endOfInput = false;
    std::unique_ptr<remix::CRemixEngine> m_engine;
    std::vector<remix::RemixSegment> m_plan;
    CPlanarBuffer m_planes;
};

}  // namespace sonavex
