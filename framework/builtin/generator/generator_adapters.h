#pragma once

#include "framework/effect_engine.h"

namespace sonavex {

/// The three effects that CSignalGenerator serves.
std::unique_ptr<EffectEngine> CreateSilenceEngine(DSP_ID id, CComLoader& loader);
std::unique_ptr<EffectEngine> CreateNoiseEngine(DSP_ID id, CComLoader& loader);
std::unique_ptr<EffectEngine> CreateFadeEngine(DSP_ID id, CComLoader& loader);

}  // namespace sonavex
