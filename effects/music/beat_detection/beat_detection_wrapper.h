#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dsp/convert/format_converter.h"
#include "effects/music/beat_detection/beat_engine_v1.h"
#include "framework/fx_inst.h"

namespace sonavex {

/// Finds the beats of a song: the host streams it, Reset analyses it, and the parameters give the
/// analysis as a blob, and the beat count and times for a period of interest. It gives no audio,
/// and its output arguments may be null.
///
/// Integer formats of 8, 16 and 24 bits are analysed as they are, 32-bit float after a conversion
/// to 16 bits. A format that the engine refuses (E_FAIL) leaves the effect taking blocks that it
/// ignores; one that is not well formed (E_INVALIDARG) changes nothing.
class BeatDetectionWrapper final : public CAFxInst {
public:
    BeatDetectionWrapper();

    HRESULT SetInputType(const AudioFormat* format) override;
    /// S_FALSE, with nothing written.
    HRESULT GetInputType(AudioFormat* format) override;
    HRESULT GetBufferInfo(BufferInfo* info) override;
    HRESULT GetParamCount(uint32_t* count) override;
    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    /// Analyses everything fed since the last clear; it may be repeated.
    HRESULT Reset() override;
    /// The planes hold samples of the format's width.
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;

private:
    void Feed(const uint8_t* bytes, std::size_t byteCount);
    void FeedConverted(const uint8_t* bytes, std::size_t byteCount);
    HRESULT ExportAnalysis(void* record) const;
    HRESULT ImportAnalysis(const void* record);
    HRESULT WriteBeatTimes(void* record) const;

    beats::CBeatEngineV1 m_engine;
    bool m_formatOffered = false;  ///< SetInputType got as far as the engine.
    bool m_engineReady = false;    ///< The engine took the last format offered.
    bool m_floatInput = false;
    int64_t m_periodOfInterestMs = 0;
    std::optional<FormatConverter> m_converter;  ///< Made on the first float block of a format.
    std::vector<uint8_t> m_converted;
    std::vector<uint8_t> m_interleaved;
};

}  // namespace sonavex
