/*
 * Applies a fixed equaliser curve through the tone effect of an effects object, for one of two
 * voices with two curves each. A successful SetInputType sends the current curve and an accepted
 * SetParam sends the new one, both by way of SendCurve, so the object follows m_curvePreset.
 */
#include <array>

#include "framework/hosted/band_gains.h"
#include "framework/hosted/effects_object_adapter.h"
#include "framework/hosted/engines.h"

namespace sonavex {
namespace {

struct BandSetting {
    uint32_t band;
    uint32_t code;
};

/// Every band once, in the order in which they are sent.
using Curve = std::array<BandSetting, effects_object::kBandCount>;

struct Voice {
    ParamSpec param;
    std::array<Curve, 2> curves;
};

// clang-format off
constexpr Voice kTelephone{
    {15, ValueType::kTelephoneCurve, Display::kList, Unit::kNone, 1, 0, {}, 0},
    {Curve{{{1, 0}, {6, 30000}, {7, 30000}, {2, 0}, {3, 0},
            {10, 0}, {4, 2000}, {5, 10000}, {8, 15000}, {9, 5000}}},
     Curve{{{1, 0}, {2, 0}, {10, 10000}, {3, 10000}, {4, 12000},
            {5, 19000}, {9, 15000}, {6, 21000}, {8, 18000}, {7, 21000}}}},
};

// The two curves differ in the code of one band, 7, which gets 30000 in the first and 15000 in the
// second. Otherwise only the order of sending differs.
constexpr Voice kRadio{
    {16, ValueType::kRadioCurve, Display::kList, Unit::kNone, 1, 0, {}, 0},
    {Curve{{{1, 0}, {5, 20000}, {7, 30000}, {8, 15000}, {2, 0},
            {3, 0}, {10, 8000}, {4, 2000}, {9, 5000}, {6, 30000}}},
     Curve{{{1, 0}, {5, 20000}, {7, 15000}, {2, 0}, {3, 0},
            {10, 8000}, {4, 2000}, {8, 15000}, {6, 30000}, {9, 5000}}}},
};
// clang-format on

/// One of two fixed equaliser curves. The parameter index is not examined.
class VoiceCurveAdapter final : public EffectsObjectAdapter {
public:
    // The voice is kept by reference, so it must outlive the adapter, as the constants above do.
    VoiceCurveAdapter(CComLoader& loader, const Voice& voice)
        : EffectsObjectAdapter(loader, {&voice.param, 1}), m_voice(voice) {}

    HRESULT SetInputType(const AudioFormat& format) override {
        const HRESULT result = EffectsObjectAdapter::SetInputType(format);
        if (Succeeded(result)) SendCurve();
        return result;
    }

    HRESULT SetParam(uint32_t, const void* value) override {
        const auto curve = ReadParam<uint32_t>(value);
        // Tested before it is stored, so that m_curvePreset stays a valid index for SendCurve: 0
        // and 1 pass, 2 is refused.
        if (curve >= m_voice.curves.size()) return E_INVALIDARG;
        m_curvePreset = curve;
        SendCurve();
        return S_OK;
    }

    HRESULT GetParam(uint32_t, void* value) override {
        return WriteParam<uint32_t>(value, m_curvePreset);
    }

private:
    void SendCurve() {
        SwitchToneOn(*m_object);
        // A curve names every band, so it overwrites all that the previous curve set.
        for (const BandSetting& setting : m_voice.curves[m_curvePreset])
            m_object->SetEffectParam(effects_object::kTone, setting.band, setting.code);
    }

    const Voice& m_voice;
    uint32_t m_curvePreset = 0;
};

}  // namespace

// Any id other than DSP_ID_TELEPHONE_VOICE gets the radio voice.
std::unique_ptr<EffectEngine> CreateVoiceCurveEngine(DSP_ID id, CComLoader& loader) {
    return std::make_unique<VoiceCurveAdapter>(loader,
                                               id == DSP_ID_TELEPHONE_VOICE ? kTelephone : kRadio);
}

}  // namespace sonavex
