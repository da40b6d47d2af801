#pragma once

#include "effects/neural/common/model_library.h"

namespace sonavex::mb {

/// The TensorFlow graph beside `module`, or null. After a failed run both its estimates are zero.
neural::ModelPtr<Inference> CreateInferenceTf(ModuleHandle module);

/// Answers the mixture as both estimates, for examining the engine alone.
neural::ModelPtr<Inference> CreateInferenceBypass();

}  // namespace sonavex::mb
