/*
 * Adapts the click remover to the effect framework: it accepts or refuses formats, sizes the
 * buffers, and passes the one parameter and the audio on to the analyzer. SetInputType must come
 * before GetBufferInfo and Process, which both use the stored block alignment. Output goes through
 * a queue, so a block may yield more or less than the caller has room for.
 */
#include "effects/restoration/declick/analyzer_module.h"

#include <algorithm>

#include "effects/restoration/declick/audio_analyzer.h"
#include "sonavex/params/de_click.h"

namespace sonavex {
namespace {

using params::de_click::kSensitivity;

constexpr uint32_t kMaxSensitivity = 100;
constexpr uint32_t kAlignmentFrames = 64;
/// Leaves room for the doubled output size, doubled again for a float stream.
constexpr uint64_t kLargestBlockBytes = INT32_MAX / 4;
/// Its input block and twice that of output room, all of them at once in a block.
constexpr double kHeldSeconds = 0.61;

constexpr ParamSpec kParams[] = {
    {38, ValueType::kUint32, Display::kRange, Unit::kNone, kMaxSensitivity, 0, 10, 50},
};

class CAnalyzerModule final : public EffectEngine {
public:
    CAnalyzerModule() : EffectEngine(kParams, Samples::kInteger) {}

    HRESULT CheckFormat(const AudioFormat& format) const override {
        if (!HasKnownTag(format)) return E_FAIL;
        const bool fits = FitsInMemory(format, kHeldSeconds);
        // A rate of 1 Hz is refused because the detector divides by half the rate in whole
        // numbers, which would be zero.
        return IsWellFormed(format) && format.nSamplesPerSec > 1 && fits ? S_OK : E_INVALIDARG;
    }

    HRESULT SetInputType(const AudioFormat& format) override {
        m_format = format;
        m_engine.Init(format.nChannels, SampleTypeOf(format), format.nSamplesPerSec);
        // Output still queued from the previous stream is discarded; it may have another sample
        // width.
        m_output.Clear();
        return S_OK;
    }

    /// A tenth of a second by the byte rate, and twice that out.
    HRESULT GetBufferInfo(BufferInfo& info) override {
        const uint32_t alignment = kAlignmentFrames * m_format.nBlockAlign;
        const auto bytes = static_cast<uint32_t>(
            std::clamp<uint64_t>(BytesPerSecond(m_format) / 10, alignment, kLargestBlockBytes));
        info.inAlign = info.outAlign = alignment;
        // Rounding down keeps whole groups of 64 frames. For 16-bit stereo at 44100 Hz, 17640
        // bytes become 17408 with an alignment of 256, and the output size is 34816.
        info.inBytes = bytes - bytes % alignment;
        info.outBytes = 2 * info.inBytes;
        return S_OK;
    }

    HRESULT SetParam(uint32_t index, const void* value) override {
        if (index != kSensitivity) return E_INVALIDARG;
        // A value above 100 leaves the former setting in place, and the call still returns S_OK.
        if (const auto param = ReadParam<uint32_t>(value); param <= kMaxSensitivity)
            m_engine.SetParam(param);
        return S_OK;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        if (index != kSensitivity) return E_INVALIDARG;
        return WriteParam<uint32_t>(value, m_engine.GetParam());
    }

    BlockResult Process(ByteSpan in, WritableByteSpan out) override {
        m_engine.Process(in, m_output);
        // The room is cut to whole frames so that no frame is split between two calls. What does
        // not fit stays queued for the next one.
        return BlockResult::Produced(
            m_output.Pop(out.first(out.size() - out.size() % m_format.nBlockAlign)));
    }

private:
    AudioFormat m_format{};
    declick::CAudioAnalyzer m_engine;
    declick::CAudioAnalyzer::ByteQueue m_output;
};

}  // namespace

std::unique_ptr<EffectEngine> CreateDeClickEngine(DSP_ID, CComLoader&) {
    return std::make_unique<CAnalyzerModule>();
}

}  // namespace sonavex
