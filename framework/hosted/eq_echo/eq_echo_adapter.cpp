#include <array>

#include "framework/com_loader.h"
#include "framework/hosted/band_gains.h"
#include "framework/hosted/engines.h"
#include "framework/hosted/eq_echo/eq_echo.h"
#include "sonavex/companions/classes.h"
#include "sonavex/params/eq_echo.h"

namespace sonavex {
namespace {

using namespace params::eq_echo;

constexpr float kMsPerSecond = 1000.0f;

// clang-format off
constexpr ParamSpec kParams[] = {
    {92, ValueType::kInt32, Display::kList, Unit::kNone, 5, 0, {}, 1},
    BandParam(1), BandParam(2), BandParam(3), BandParam(4), BandParam(5),
    BandParam(6), BandParam(7), BandParam(8), BandParam(9), BandParam(10),
    {89, ValueType::kFloat, Display::kFader, Unit::kMilliseconds, 2000.0, 0.0, 20.0, 0.0},
    {90, ValueType::kFloat, Display::kFader, Unit::kPercent, 1.0, 0.0, 0.01, 0.0},
    {91, ValueType::kUint32, Display::kPlain, Unit::kNone, UINT32_MAX, 0, 1, 0},
};
// clang-format on

/// Ten seconds of echo memory, and the blocks around it; a rate beyond answers as one too high.
constexpr double kHeldSeconds = 10.6;

/// Unknown indices and refused values are answered S_OK, with nothing done.
class EqEchoAdapter final : public EffectEngine {
public:
    explicit EqEchoAdapter(CComLoader& loader)
        : EffectEngine(kParams, Samples::kNative, Layout::kPlanar),
          m_echo(loader.Create<IEffectsObject>(kEffectsObjectClass.clsid)) {}

    HRESULT CheckFormat(const AudioFormat& format) const override {
        if (!m_echo.HasEqualiser() || !IsFloatFormat(format)) return E_FAIL;
        if (const HRESULT result = EffectEngine::CheckFormat(format); Failed(result)) return result;
        return FitsInMemory(format, kHeldSeconds) ? S_OK : E_FAIL;
    }

    HRESULT SetInputType(const AudioFormat& format) override {
        return m_echo.Initialize(format) ? S_OK : E_FAIL;
    }

    HRESULT GetBufferInfo(BufferInfo& info) override {
        return m_echo.GetBufferSizes(info) ? S_OK : E_FAIL;
    }

    HRESULT GetParamInfo(uint32_t index, ParamInfo& info) const override {
        DescribeParam(kParams, index, info);
        return S_OK;
    }

    HRESULT SetParam(uint32_t index, const void* value) override {
        if (index == kPreset) m_echo.SetPreset(ReadParam<uint32_t>(value));
        if (IsBand(index)) m_echo.SetBandGain(index, ReadParam<float>(value), true);
        if (index == kDelay) m_echo.SetDelay(ReadParam<float>(value) / kMsPerSecond);
        if (index == kDecay) m_echo.SetDecay(ReadParam<float>(value));
        return S_OK;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        if (index == kPreset) return WriteParam<uint32_t>(value, m_echo.GetPreset());
        if (index == kDelay) return WriteParam<float>(value, m_echo.GetDelay() * kMsPerSecond);
        if (index == kDecay) return WriteParam<float>(value, m_echo.GetDecay());
        if (!IsBand(index)) return S_OK;
        return m_echo.HasEqualiser() ? WriteParam<float>(value, m_echo.GetBandGain(index)) : E_FAIL;
    }

    BlockResult ProcessPlanar(const uint8_t* const* in, std::size_t inBytes, uint8_t* const* out,
                              std::size_t roomBytes) override {
        if (roomBytes < inBytes) return BlockResult::Failure(E_INVALIDARG);
        std::array<const float*, kMaxChannels> inPlanes{};
        std::array<float*, kMaxChannels> outPlanes{};
        for (std::size_t c = 0; c < m_echo.Format().nChannels; ++c) {
            inPlanes[c] = reinterpret_cast<const float*>(in[c]);
            outPlanes[c] = reinterpret_cast<float*>(out[c]);
        }
        const std::size_t frames = inBytes / m_echo.Format().nBlockAlign;
        return m_echo.Process(inPlanes.data(), outPlanes.data(), frames)
                   ? BlockResult::Produced(inBytes)
                   : BlockResult::Failure(E_FAIL);
    }

    HRESULT Reset() override {
        if (!m_echo.HasEqualiser()) return E_FAIL;
        m_echo.Reset();
        return S_OK;
    }

private:
    CEqEcho m_echo;
};

}  // namespace

std::unique_ptr<EffectEngine> CreateEqEchoEngine(DSP_ID, CComLoader& loader) {
    return std::make_unique<EqEchoAdapter>(loader);
}

}  // namespace sonavex
