#pragma once

#include <cmath>
#include <cstdint>

#include "framework/effect_engine.h"
#include "sonavex/companions/effects_object.h"

// The equaliser of the effects object, in decibels. Bands count from 1.

namespace sonavex {

constexpr ParamSpec BandParam(uint32_t band) {
    return {band, ValueType::kFloat, Display::kFader, Unit::kDecibels, 20.0, -20.0, 0.01, 0.0};
}

constexpr bool IsBand(uint32_t index) {
    return index >= 1 && index <= effects_object::kBandCount;
}

inline void SwitchToneOn(IEffectsObject& object) {
    object.SetEffectParam(effects_object::kTone, effects_object::kSwitch, 1);
}

inline HRESULT SendBandGain(IEffectsObject& object, uint32_t band, float gainDb) {
    using namespace effects_object;
    if (!std::isfinite(gainDb)) return E_INVALIDARG;
    const float code = gainDb * kBandCodesPerDb + kFlatBandCode;
    return object.SetEffectParam(kTone, band, TruncateSaturating(code, INT32_MIN, INT32_MAX));
}

inline float QueryBandGain(IEffectsObject& object, uint32_t band) {
    using namespace effects_object;
    uint32_t code = kFlatBandCode;
    object.GetEffectParam(kTone, band, &code);
    return (static_cast<float>(code) - kFlatBandCode) / kBandCodesPerDb;
}

}  // namespace sonavex
