#pragma once

#include "framework/effect_engine.h"

namespace sonavex {

/// The quick de-click, which patches clicks from the waveform around them. An empty block ends the
/// stream; Reset does nothing.
std::unique_ptr<EffectEngine> CreateDeClickEngine(DSP_ID id, CComLoader& loader);

}  // namespace sonavex
