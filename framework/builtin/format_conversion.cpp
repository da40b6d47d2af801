/*
 * Presents a FormatConverter as an effect engine. The input type sets one end of the converter and
 * the parameter sets the other, while buffer sizes and the output type are worked out from the
 * converter's current formats. A host therefore has to ask for these again after it changes either
 * end. The adapter keeps no state besides the converter.
 */
#include "framework/builtin/format_conversion.h"

#include <algorithm>

#include "dsp/convert/format_converter.h"
#include "sonavex/params/format_conversion.h"

namespace sonavex {
namespace {

constexpr ParamSpec kParams[] = {
    {36, ValueType::kAudioFormat, Display::kHidden, Unit::kRecord},
};

// Limits to INT32_MAX before narrowing, so that a huge rate gives a large size and not a wrapped
// small one.
uint32_t AsByteCount(uint64_t bytes) {
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, INT32_MAX));
}

/// A second of output room, for the input's format until an output format is set.
constexpr double kHeldSeconds = 1.01;

class FormatConversionAdapter final : public EffectEngine {
public:
    FormatConversionAdapter() : EffectEngine(kParams, Samples::kNative) {}

    HRESULT CheckFormat(const AudioFormat& format) const override {
        // The engine's general check comes first, and its own error code is passed on. Only then
        // is the format held to the memory limit for 1.01 seconds.
        if (const HRESULT result = EffectEngine::CheckFormat(format); Failed(result)) return result;
        return FitsInMemory(format, kHeldSeconds) ? S_OK : E_INVALIDARG;
    }

    HRESULT SetInputType(const AudioFormat& format) override {
        return m_converter.SetInputFormat(format) ? S_OK : E_INVALIDARG;
    }

    HRESULT GetInputType(AudioFormat& format) override {
        format = m_converter.OutputFormat();
        return S_OK;
    }

    AudioFormat OutputFormat(const AudioFormat&) const override {
        return m_converter.OutputFormat();
    }

    /// A tenth of a second in and a whole second out, or more when the host's byte rates are stale.
    HRESULT GetBufferInfo(BufferInfo& info) override {
        const AudioFormat& output = m_converter.OutputFormat();
        info.inAlign = m_converter.InputFormat().nBlockAlign;
        // An input of 176400 bytes a second gives blocks of 17640 bytes.
        info.inBytes = AsByteCount(BytesPerSecond(m_converter.InputFormat()) / 10);
        info.outAlign = output.nBlockAlign;
        // inBytes must be set before this, as the converter's estimate is made from it. The extra
        // block align leaves room for one frame above the average.
        info.outBytes = AsByteCount(
            std::max<uint64_t>(BytesPerSecond(output),
                               m_converter.AverageOutputSize(info.inBytes) + output.nBlockAlign));
        return S_OK;
    }

    // The index is ignored, so every index sets the output format, whereas GetParam refuses all
    // but kOutputFormat. A format that is too large is refused before the converter is touched.
    HRESULT SetParam(uint32_t, const void* value) override {
        const auto output = ReadParam<AudioFormat>(value);
        if (!FitsInMemory(output, kHeldSeconds)) return E_INVALIDARG;
        return m_converter.SetOutputFormat(output) ? S_OK : E_INVALIDARG;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        if (index != params::format_conversion::kOutputFormat) return E_INVALIDARG;
        return WriteParam<AudioFormat>(value, m_converter.OutputFormat());
    }

    BlockResult Process(ByteSpan in, WritableByteSpan out) override {
        // Checked before converting, so a refused block leaves the converter's state as it was and
        // the host can repeat it with more room.
        if (out.size() < m_converter.AverageOutputSize(in.size()))
            return BlockResult::Failure(E_INVALIDARG);
        return BlockResult::Produced(m_converter.Process(in, out));
    }

private:
    FormatConverter m_converter;
};

}  // namespace

std::unique_ptr<EffectEngine> CreateFormatConversionEngine(DSP_ID, CComLoader&) {
    return std::make_unique<FormatConversionAdapter>();
}

}  // namespace sonavex
