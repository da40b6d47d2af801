/*
 * Serves the effect chain as a COM object. Setters only record a value and mark the chain as out
 * of date; the next block tunes it before any sample is processed. Accepting a format builds a new
 * chain, while the settings live in the object and carry over. The output format and the sizes are
 * worked out from the current settings on every call.
 */
#include "sonavex/companions/effects_object.h"

#include <memory>
#include <vector>

#include "dsp/speakers.h"
#include "siblings/common/served_class.h"
#include "siblings/common/stream_object.h"
#include "siblings/effects_object/effect_chain.h"
#include "sonavex/companions/classes.h"

namespace sonavex::companion {
namespace {

class EffectsObject final : public StreamObject<IEffectsObject> {
public:
    explicit EffectsObject(IUnknown* outer) : StreamObject(outer) {}

    HRESULT GetOutputLayout(uint32_t* code) override {
        if (!code) return E_POINTER;
        *code = m_settings.Layout();
        return S_OK;
    }

    HRESULT SetOutputLayout(uint32_t code) override { return Note(m_settings.SetLayout(code)); }

    HRESULT SetStereoOption(uint32_t option) override {
        m_stereoOption = option;
        return S_OK;
    }

    HRESULT SetMultichannelOption(uint32_t option) override {
        m_multichannelOption = option;
        return S_OK;
    }

    HRESULT GetEffectParam(uint32_t effect, uint32_t param, uint32_t* value) override {
        if (!value) return E_POINTER;
        const std::optional<uint32_t> setting = m_settings.Get(effect, param);
        // An unknown effect or parameter leaves the caller's value untouched.
        if (!setting) return E_INVALIDARG;
        *value = *setting;
        return S_OK;
    }

    HRESULT SetEffectParam(uint32_t effect, uint32_t param, uint32_t value) override {
        return Note(m_settings.Set(effect, param, value));
    }

    HRESULT GetOutputFormat(AudioFormat* format) override { return Report(OutputFormat(), format); }

    HRESULT GetOutputBufferSize(uint32_t* bytes, uint32_t* align) override {
        return ReportSize(BlockFrames() * WrittenFrameBytes(), OutputFormat().nBlockAlign, bytes,
                          align);
    }

    HRESULT Flush() override {
        // There is no chain before the first accepted format, and then nothing to clear.
        if (m_chain) m_chain->Reset();
        return S_OK;
    }

private:
    HRESULT Configure() override {
        m_chain = std::make_unique<EffectChain>(Format());
        // The new chain knows none of the settings, so the next block has to hand them over.
        m_tuned = false;
        return S_OK;
    }

    HRESULT ProcessBlock(ByteSpan in, WritableByteSpan& out) override {
        // Bytes after the last whole frame are dropped: 10 bytes of 4-byte frames give 2 frames.
        const std::size_t frames = in.size() / Format().nBlockAlign;
        // Checked before the chain is touched, so a block refused for lack of room can be sent
        // again without a gap in the signal.
        if (out.size() < frames * WrittenFrameBytes()) return E_INVALIDARG;
        out = out.first(frames * WrittenFrameBytes());

        // The flag is set after Tune returns, so an exception there leaves the tuning due. Tuning
        // here also makes the chain write the same layout that the room was just checked for.
        if (!m_tuned) m_chain->Tune(m_settings);
        m_tuned = true;
        // Frames that grow in place would overtake the input.
        if (in.data() == out.data() && WrittenFrameBytes() > Format().nBlockAlign) {
            // The vector keeps its capacity, so later blocks of this size do not allocate.
            m_savedInput.assign(in.begin(), in.end());
            in = m_savedInput;
        }
        if (frames > 0) m_chain->Process(in.data(), out.data(), frames);
        return S_OK;
    }

    /// The chain follows at the next block, so a run of settings costs one filter design.
    HRESULT Note(bool accepted) {
        // A refused value changes nothing, so the chain stays as tuned as it was.
        if (accepted) m_tuned = false;
        return accepted ? S_OK : E_INVALIDARG;
    }

    AudioFormat OutputFormat() const {
        AudioFormat format = Format();
        const std::size_t channels = m_settings.MixFor(format.nChannels).channels;
        // With an unchanged channel count the caller's own speaker mask is kept.
        if (channels != format.nChannels) {
            format.nChannels = static_cast<uint16_t>(channels);
            format.dwChannelMask = StandardSpeakerMask(channels);
            UpdateDerivedFields(format);
        }
        return format;
    }

    // Differs from the declared block size for mono, which is written as two channels: 16-bit mono
    // declares 2 bytes a frame and takes 4. Room checks must use this value.
    uint32_t WrittenFrameBytes() const {
        const AudioFormat format = OutputFormat();
        return format.nBlockAlign * (format.nChannels == 1 ? 2 : 1);
    }

    Settings m_settings;
    uint32_t m_stereoOption = 0;
    uint32_t m_multichannelOption = 0;
    // Null until a format has been accepted.
    std::unique_ptr<EffectChain> m_chain;
    bool m_tuned = false;
    std::vector<uint8_t> m_savedInput;
};

}  // namespace

SONAVEX_SERVE_CLASS(EffectsObject, kEffectsObjectClass)

}  // namespace sonavex::companion
