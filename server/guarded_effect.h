#pragma once

#include <memory>

#include "sonavex/effect.h"

namespace sonavex {

/// Wraps an effect for the host. No exception gets past it; every operation runs in the processing
/// floating-point mode and gives the host's back; and the pointers that no effect can do without
/// are checked here.
std::unique_ptr<IEffectInstance> Guard(std::unique_ptr<IEffectInstance> effect);

}  // namespace sonavex
