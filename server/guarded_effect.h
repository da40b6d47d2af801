#pragma once

#include <memory>

#include "sonavex/effect.h"

namespace sonavex {

/// What becomes of a NaN or an infinity in a float block on its way to the effect.
enum class BadSamples {
    kPassed,  ///< for an effect that keeps nothing of its input, where it spoils only its own place
    kZeroed,  ///< so that it never enters the effect's state
};

/// Wraps an effect for the host. No exception gets past it; every operation runs in the processing
/// floating-point mode and gives the host's back; the pointers that no effect can do without are
/// checked here; and bad samples are dealt with as asked.
std::unique_ptr<IEffectInstance> Guard(std::unique_ptr<IEffectInstance> effect,
                                       BadSamples badSamples);

}  // namespace sonavex
