#include "sonavex/params/equaliser.h"

#include "framework/hosted/band_gains.h"
#include "framework/hosted/effects_object_adapter.h"
#include "framework/hosted/engines.h"

namespace sonavex {
namespace {

using namespace effects_object;
using params::equaliser::kPreset;

// clang-format off
constexpr ParamSpec kParams[] = {
    {11, ValueType::kEqualiserPreset, Display::kList, Unit::kNone, 15, 0, {}, 0},
    BandParam(1), BandParam(2), BandParam(3), BandParam(4), BandParam(5),
    BandParam(6), BandParam(7), BandParam(8), BandParam(9), BandParam(10),
};
// clang-format on

class EqualiserAdapter final : public EffectsObjectAdapter {
public:
    explicit EqualiserAdapter(CComLoader& loader) : EffectsObjectAdapter(loader, kParams) {}

    HRESULT SetParam(uint32_t index, const void* value) override {
        SwitchToneOn(*m_object);
        if (index == kPreset)
            return m_object->SetEffectParam(kTone, kBandPreset, ReadParam<uint32_t>(value));
        return IsBand(index) ? SendBandGain(*m_object, index, ReadParam<float>(value))
                             : E_INVALIDARG;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        if (!m_object) return E_FAIL;
        if (index == kPreset) return WriteParam<uint32_t>(value, Setting(kTone, kBandPreset));
        return IsBand(index) ? WriteParam<float>(value, QueryBandGain(*m_object, index))
                             : E_INVALIDARG;
    }
};

}  // namespace

std::unique_ptr<EffectEngine> CreateEqualiserEngine(DSP_ID, CComLoader& loader) {
    return std::make_unique<EqualiserAdapter>(loader);
}

}  // namespace sonavex
