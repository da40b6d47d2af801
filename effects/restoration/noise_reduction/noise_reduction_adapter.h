#pragma once

#include "framework/effect_engine.h"

namespace sonavex {

/// KvAuNR as an effect, between two resamplers when the stream is not at one of its rates. An empty
/// block ends the stream and gives back all of it. Reset closes it until the next SetInputType, as
/// does a rate that it cannot be given.
std::unique_ptr<EffectEngine> CreateNoiseReductionEngine(DSP_ID id, CComLoader& loader);

}  // namespace sonavex
