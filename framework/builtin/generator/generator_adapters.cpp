/*
 * Provides the silence, noise and fade effects as thin adapters over one CSignalGenerator each.
 * The common base passes the format, processing and reset on to the generator, and the derived
 * classes add their parameter table, starting mode and parameter access. Parameters are stored in
 * the generator itself, so GetParam reads back what it holds and the adapters have no copy to keep
 * in step.
 */
#include "framework/builtin/generator/generator_adapters.h"

#include <algorithm>

#include "framework/buffer_sizes.h"
#include "framework/builtin/generator/signal_generator.h"
#include "sonavex/params/generator.h"
#include "sonavex/params/ramp.h"

namespace sonavex {
namespace {

using namespace params::generator;
using namespace params::ramp;
using Mode = CSignalGenerator::Mode;

constexpr ParamSpec kSilenceParams[] = {
    {21, ValueType::kFloat, Display::kEntry, Unit::kSeconds, 120, 0, 0.001, 1},
};

constexpr ParamSpec kNoiseParams[] = {
    {22, ValueType::kFloat, Display::kEntry, Unit::kSeconds, 120, 0, 0.001, 1},
    {23, ValueType::kWaveform, Display::kList, Unit::kNone, 2, 0, {}, 0},
};

constexpr ParamSpec kFadeParams[] = {
    {24, ValueType::kInt32, Display::kRange, Unit::kPercent, 100, 0, 1, 100, OutOfRange::kRefused},
    {25, ValueType::kInt32, Display::kRange, Unit::kPercent, 100, 0, 1, 100, OutOfRange::kRefused},
    {26, ValueType::kInt32, Display::kPlain, Unit::kBytes, UINT32_MAX, 0, 1},
};

/// By NoiseType.
constexpr Mode kNoiseModes[] = {Mode::kWhiteNoise, Mode::kPinkNoise, Mode::kRandomWalk};

// Shared by the three effects, which differ in how they map parameter indexes to the generator.
class GeneratorAdapter : public EffectEngine {
public:
    HRESULT CheckFormat(const AudioFormat& format) const override {
        // Admits every channel count that a 16-bit field can hold; NoiseAdapter narrows this.
        return IsWellFormed(format, UINT16_MAX) ? S_OK : E_INVALIDARG;
    }

    HRESULT SetInputType(const AudioFormat& format) override {
        m_generator.Initialize(format);
        return S_OK;
    }

    /// The basic header only.
    HRESULT GetInputType(AudioFormat& format) override {
        // Clears just these three fields and leaves the others as the caller passed them in.
        format.wValidBitsPerSample = 0;
        format.dwChannelMask = 0;
        format.SubFormat = {};
        return S_OK;
    }

    HRESULT GetBufferInfo(BufferInfo& info) override {
        // Zero frames make both byte sizes 0, so the host gets no preferred block size, but the
        // alignments are still set to the format's block align.
        SetBufferFrames(info, m_generator.Format(), 0, 0);
        return S_OK;
    }

    BlockResult Process(ByteSpan in, WritableByteSpan out) override {
        return m_generator.Generate(in, out);
    }

    HRESULT Reset() override {
        m_generator.Reset();
        return S_OK;
    }

protected:
    GeneratorAdapter(ParamTable params, Samples samples, Mode mode)
        : EffectEngine(params, samples), m_generator(mode) {}

    // Protected so that the derived adapters can set parameters on it directly. Its mode is given
    // at construction, and only NoiseAdapter changes it later.
    CSignalGenerator m_generator;
};

class SilenceAdapter final : public GeneratorAdapter {
public:
    SilenceAdapter() : GeneratorAdapter(kSilenceParams, Samples::kNative, Mode::kSilence) {}

    /// Every index sets the duration.
    HRESULT SetParam(uint32_t, const void* value) override {
        m_generator.SetDuration(ReadParam<float>(value));
        return S_OK;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        // Stricter than SetParam, as just two indexes are answered. The noise type is a constant
        // here, because this adapter never leaves the silence mode.
        if (index == kDuration) return WriteParam<float>(value, m_generator.Duration());
        return index == kNoiseType ? WriteParam<Mode>(value, Mode::kSilence) : E_INVALIDARG;
    }
};

class NoiseAdapter final : public GeneratorAdapter {
public:
    NoiseAdapter() : GeneratorAdapter(kNoiseParams, Samples::kNative, Mode::kWhiteNoise) {}

    /// The random walk keeps a position for each channel.
    HRESULT CheckFormat(const AudioFormat& format) const override {
        return IsWellFormed(format, kMaxChannels) ? S_OK : E_INVALIDARG;
    }

    HRESULT SetParam(uint32_t index, const void* value) override {
        if (index == kDuration) m_generator.SetDuration(ReadParam<float>(value));
        // An index that is neither duration nor noise type is accepted without effect.
        if (index != kNoiseType) return S_OK;
        const auto type = ReadParam<uint32_t>(value);
        // The value is read as unsigned, so a negative one becomes very large and is refused here
        // too. The bound guards the table access below: types 0 to 2 pass, and 3 returns E_NOTIMPL
        // with the mode unchanged.
        if (type >= std::size(kNoiseModes)) return E_NOTIMPL;
        m_generator.SetMode(kNoiseModes[type]);
        return S_OK;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        if (index == kDuration) return WriteParam<float>(value, m_generator.Duration());
        if (index != kNoiseType) return E_INVALIDARG;
        // The distance from the table's start is the type. The search finds a match because the
        // adapter starts with white noise and sets no mode from outside the table.
        return WriteParam<uint32_t>(
            value, std::ranges::find(kNoiseModes, m_generator.GetMode()) - kNoiseModes);
    }
};

class FadeAdapter final : public GeneratorAdapter {
public:
    // Asks for integer samples, where the other two adapters take the native ones.
    FadeAdapter() : GeneratorAdapter(kFadeParams, Samples::kInteger, Mode::kFade) {}

    HRESULT SetParam(uint32_t index, const void* value) override {
        // FadeGains gives access to the generator's own gains, so the assignment takes effect
        // there at once. The percentages aren't checked here; their entries in kFadeParams carry
        // OutOfRange::kRefused. An unknown index changes nothing and still returns S_OK.
        if (index == kStart) m_generator.FadeGains().startPercent = ReadParam<uint32_t>(value);
        if (index == kEnd) m_generator.FadeGains().endPercent = ReadParam<uint32_t>(value);
        if (index == kLength) m_generator.SetLength(ReadParam<uint32_t>(value));
        return S_OK;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        switch (index) {
            case kStart: return WriteParam<uint32_t>(value, m_generator.FadeGains().startPercent);
            case kEnd: return WriteParam<uint32_t>(value, m_generator.FadeGains().endPercent);
            case kLength: return WriteParam<uint32_t>(value, m_generator.Length());
            // Unlike in SetParam, an unknown index is an error here, as there is no value to
            // write.
            default: return E_INVALIDARG;
        }
    }
};

}  // namespace

// This factory and the two below ignore the id and the loader, since each makes one fixed adapter.
std::unique_ptr<EffectEngine> CreateSilenceEngine(DSP_ID, CComLoader&) {
    return std::make_unique<SilenceAdapter>();
}

std::unique_ptr<EffectEngine> CreateNoiseEngine(DSP_ID, CComLoader&) {
    return std::make_unique<NoiseAdapter>();
}

std::unique_ptr<EffectEngine> CreateFadeEngine(DSP_ID, CComLoader&) {
    return std::make_unique<FadeAdapter>();
}

}  // namespace sonavex
