#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/music/beat_detection_v2/core_beat.h"
#include "framework/fx_inst.h"

namespace sonavex {

/// Finds drum hits (low-band onsets and noise bursts) in a stream and reports their times in
/// milliseconds through its parameters. It gives no audio, and takes 8-bit, 16-bit and 32-bit
/// samples, the last read as float whatever the tag. A null input block ends the stream; the
/// reset parameter starts a new one, while Reset leaves the hits alone.
class BeatDetectionv2Wrapper final : public CAFxInst {
public:
    BeatDetectionv2Wrapper();

    /// A refusal keeps the earlier format and stream.
    HRESULT SetInputType(const AudioFormat* format) override;
    HRESULT GetInputType(AudioFormat* format) override;
    HRESULT GetBufferInfo(BufferInfo* info) override;
    HRESULT GetParamCount(uint32_t* count) override;
    bool QueryParamFlag(const uint32_t*) override { return false; }
    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    /// The output arguments are neither read nor written.
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    HRESULT Reset() override;
    /// Planes in the format's own samples. An empty block does nothing.
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;

private:
    HRESULT Analyse(const uint8_t* in, int32_t inBytes);
    int32_t ReadyCount();
    HRESULT TakeBeatTimes(int64_t* timesMs);

    std::unique_ptr<CoreBeat::CoreBeatEngine> m_engine;
    std::vector<uint8_t> m_interleaved;
};

}  // namespace sonavex
