#pragma once

#include "framework/effect_engine.h"

namespace sonavex {

/// Serves DSP_ID_PITCH_SHIFT with a CPitchShifter.
std::unique_ptr<EffectEngine> CreatePitchShiftEngine(DSP_ID id, CComLoader& loader);

}  // namespace sonavex
