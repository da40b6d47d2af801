/*
 * Drives an effects object that turns mono, stereo or 5.1 input into stereo, 5.1 or 7.1 output.
 * The channel count that the host chooses decides the object's output layout, its processing
 * option and which effect takes the mode, so the channels need to be set before the mode. SetParam
 * refuses everything until SetInputType has recorded an input of 1, 2 or 6 channels. GetParam asks
 * the object and translates its codes back into the host's values, while Process hands the blocks
 * straight to the object.
 */
#include "sonavex/params/upmix.h"

#include <algorithm>
#include <array>

#include "framework/hosted/effects_object_adapter.h"
#include "framework/hosted/engines.h"
#include "framework/hosted/hosted_object.h"

namespace sonavex {
namespace {

using namespace effects_object;
using namespace params::upmix;

// After the unit come the maximum, the minimum, the step and the default. The channel range is 2
// to 8, but SetAudFxChannels takes just the counts in kLayouts, so 4 is refused.
constexpr ParamSpec kParams[] = {
    {39, ValueType::kUpmixChannels, Display::kHidden, Unit::kNone, 8, 2, {}, 2},
    {40, ValueType::kUpmixMode, Display::kHidden, Unit::kNone, 2, 0, 1, 0},
};

struct OutputLayout {
    uint32_t channels;
    uint32_t code;
};

constexpr OutputLayout kLayouts[] = {{2, kLayoutStereo}, {6, kLayout5Point1}, {8, kLayout7Point1}};

/// Where the mode goes in the object, and its code for each of the host's values.
struct ModeSetting {
    uint32_t effect;
    uint32_t param;
    std::array<uint32_t, 3> codes;
};

// The host's mode is an index into the codes: mode 1 is sent as kWidthWide from this table and as
// kSurroundAmbient from the next.
constexpr ModeSetting kStereoModes{
    kStereoWidth, kWidthMode, {kWidthNormal, kWidthWide, kWidthNarrow}};
constexpr ModeSetting kSurroundModes{
    kSurround, kSurroundMode, {kSurroundBalanced, kSurroundAmbient, kSurroundFront}};

class UpmixAdapter final : public EffectsObjectAdapter {
public:
    explicit UpmixAdapter(CComLoader& loader) : EffectsObjectAdapter(loader, kParams) {}

    HRESULT SetInputType(const AudioFormat& format) override {
        const HRESULT result = EffectsObjectAdapter::SetInputType(format);
        m_object->SetStereoOption(kStereoOption);
        m_inputChannels = format.nChannels;
        return result;
    }

    HRESULT GetInputType(AudioFormat& format) override {
        m_object->GetInputFormat(&format);
        return S_OK;
    }

    /// Until the channels are chosen, only stereo input has a known number of output planes.
    AudioFormat OutputFormat(const AudioFormat& input) const override {
        if (m_outputChannels == 0 && input.nChannels == 2) return input;
        AudioFormat output = input;
        output.nChannels = static_cast<uint16_t>(m_outputChannels);
        UpdateDerivedFields(output);
        return output;
    }

    HRESULT SetParam(uint32_t index, const void* value) override {
        // m_inputChannels is 0 until SetInputType has run, so a parameter that comes before the
        // format is refused here too.
        if (m_inputChannels != 1 && m_inputChannels != 2 && m_inputChannels != 6)
            return E_INVALIDARG;
        if (index == kChannels) return SetAudFxChannels(ReadParam<uint32_t>(value));
        return index == kMode ? SetMode(ReadParam<uint32_t>(value)) : S_OK;
    }

    /// An unknown index, or an unknown code from the object, leaves the value unwritten.
    HRESULT GetParam(uint32_t index, void* value) override {
        if (!m_object) return E_FAIL;
        if (index == kChannels) {
            // If the call leaves the code alone, the host reads 2 channels.
            uint32_t code = kLayoutStereo;
            m_object->GetOutputLayout(&code);
            const OutputLayout* layout = std::ranges::find(kLayouts, code, &OutputLayout::code);
            if (layout != std::end(kLayouts)) WriteParam<uint32_t>(value, layout->channels);
        } else if (index == kMode) {
            const ModeSetting& modes = Modes();
            const auto mode = std::ranges::find(modes.codes, Setting(modes.effect, modes.param));
            if (mode != modes.codes.end()) WriteParam<uint32_t>(value, mode - modes.codes.begin());
        }
        return S_OK;
    }

    BlockResult Process(ByteSpan in, WritableByteSpan out) override {
        return ProcessThrough(*m_object, in, out);
    }

private:
    HRESULT SetAudFxChannels(uint32_t channels) {
        const OutputLayout* layout = std::ranges::find(kLayouts, channels, &OutputLayout::channels);
        if (layout == std::end(kLayouts)) return E_INVALIDARG;
        m_object->SetOutputLayout(layout->code);
        m_outputChannels = channels;
        // The option follows from the count just stored, so it is sent after the assignment: 2
        // selects the stereo option, 6 and 8 the multichannel one.
        SendOption();
        return S_OK;
    }

    HRESULT SetMode(uint32_t mode) {
        const ModeSetting& modes = Modes();
        // The codes number 3, so modes 0 to 2 pass and 3 is refused before the object is touched.
        if (mode >= modes.codes.size()) return E_INVALIDARG;
        SendOption();
        m_object->SetEffectParam(modes.effect, modes.param, modes.codes[mode]);
        return S_OK;
    }

    void SendOption() {
        m_outputChannels == 2 ? m_object->SetStereoOption(kStereoOption)
                              : m_object->SetMultichannelOption(kMultichannelOption);
    }

    // A count of 0, before the host has chosen, selects the surround table, for reading and
    // writing alike.
    const ModeSetting& Modes() const {
        return m_outputChannels == 2 ? kStereoModes : kSurroundModes;
    }

    uint32_t m_inputChannels = 0;
    uint32_t m_outputChannels = 0;  // none until the host chooses
};

}  // namespace

std::unique_ptr<EffectEngine> CreateUpmixEngine(DSP_ID, CComLoader& loader) {
    return std::make_unique<UpmixAdapter>(loader);
}

}  // namespace sonavex
