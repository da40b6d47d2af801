#pragma once

#include "framework/effect_engine.h"

namespace sonavex {

/// Converts width, channel count and rate to the format that the host sets as its parameter.
std::unique_ptr<EffectEngine> CreateFormatConversionEngine(DSP_ID id, CComLoader& loader);

}  // namespace sonavex
