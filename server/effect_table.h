#pragma once

#include <memory>

#include "sonavex/effect.h"

namespace sonavex {

/// Constructs the effect of an assigned id.
std::unique_ptr<IEffectInstance> ConstructEffect(DSP_ID id);

}  // namespace sonavex
