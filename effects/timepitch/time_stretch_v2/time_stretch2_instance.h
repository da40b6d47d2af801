#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dsp/convert/format_converter.h"
#include "effects/timepitch/time_stretch_v2/speed_changer.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// Changes the playing speed, with or without the pitch. An empty block ends a pass, whose output
/// is then exactly as long as the speed says. Interleaved blocks may be 16-bit PCM; planes, and
/// their byte counts, are float whatever the format.
class TimeStretch2Instance final : public PlanarEffect {
public:
    TimeStretch2Instance();

    HRESULT SetInputType(const AudioFormat* format) override;
    HRESULT GetBufferInfo(BufferInfo* info) override;
    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    HRESULT Reset() override;
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;

private:
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    HRESULT SetSpeed(double speed);
    HRESULT SetKeepPitch(bool keepPitch);
    HRESULT EndPass(PlanarBlock& block);
    /// Writes the first frames of m_outputPlanes in the stream's format.
    void WriteInterleaved(std::size_t frames, WritableByteSpan out);

    bool m_mono = false;
    double m_speed = 1.0;
    bool m_keepPitch = true;
    std::optional<SpeedChanger> m_changer;

    CPlanarBuffer m_inputPlanes;
    CPlanarBuffer m_outputPlanes;
    FormatConverter m_outputConverter;
    std::vector<uint8_t> m_floatOutput;
};

}  // namespace sonavex
