#pragma once

#include <memory>

#include "sonavex/effect.h"

namespace sonavex {

/// Constructs the effect of an assigned id.
std::unique_ptr<IEffectInstance> ConstructEffect(DSP_ID id);
/// Whether the effect keeps nothing of its input (an unserved id processes nothing), so that a bad
/// sample can spoil only its own place in the output.
bool IsMemoryless(DSP_ID id);

}  // namespace sonavex
