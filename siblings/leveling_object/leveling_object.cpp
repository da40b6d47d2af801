/*
 * Wraps a gain stage as a stream object: the format goes to the stage on Configure, and each block
 * passes through it with its size unchanged. A second stage is lent to callers, who configure and
 * drive it themselves; the two share no state.
 */
#include "sonavex/companions/leveling_object.h"

#include <cmath>

#include "dsp/speakers.h"
#include "siblings/common/served_class.h"
#include "siblings/common/stream_object.h"
#include "siblings/leveling_object/gain_stage.h"
#include "sonavex/companions/classes.h"

namespace sonavex::companion {
namespace {

class LevelingObject final : public StreamObject<ILevelingObject> {
public:
    explicit LevelingObject(IUnknown* outer) : StreamObject(outer) {}

    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    IGainStage* GetGainStage() override { return &m_lentStage; }

    HRESULT GetOutputBufferSize(uint32_t* bytes, uint32_t* align) override {
        return GetInputBufferSize(bytes, align);
    }

    HRESULT SetGain(float gainDb) override {
        if (std::isnan(gainDb)) return E_INVALIDARG;
        // Also works before a format is set, since the stage keeps its target through Configure.
        m_ownStage.SetGain(m_channelMask, gainDb);
        return S_OK;
    }

private:
    HRESULT Configure() override {
        // Checked here because the stage itself is told only the width in bits.
        if (SampleTypeOf(Format()) == SampleType::kInt32) return VFW_E_TYPE_NOT_ACCEPTED;
        m_channelMask = StandardSpeakerMask(Format().nChannels);
        return m_ownStage.Configure(m_channelMask, Format().nSamplesPerSec,
                                    Format().wBitsPerSample);
    }

    HRESULT ProcessBlock(ByteSpan in, WritableByteSpan& out) override {
        const std::size_t frames = in.size() / Format().nBlockAlign;
        if (out.size() < frames * Format().nBlockAlign) return E_INVALIDARG;
        // Narrows the caller's span to the bytes written. With 4-byte frames, 1026 bytes in give
        // 256 frames and 1024 bytes out.
        out = out.first(frames * Format().nBlockAlign);
        m_ownStage.Apply(in.data(), out.data(), static_cast<uint32_t>(frames));
        return S_OK;
    }

    GainStage m_lentStage;
    GainStage m_ownStage;
    uint32_t m_channelMask = 0;
};

}  // namespace

SONAVEX_SERVE_CLASS(LevelingObject, kLevelingObjectClass)

}  // namespace sonavex::companion
