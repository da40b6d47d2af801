#pragma once

#include <string_view>

namespace sonavex::models {

/// `value`, or the value that the environment variable SONAVEX_MODEL_CONSTANTS gives the
/// constant `name`, as NAME=VALUE pairs separated by commas: so that a sweep over a corpus can
/// try other values without a build. Read when a model is made, never while it runs.
float TunedConstant(std::string_view name, float value);
/// The same for a constant that a model keeps in double precision.
double TunedConstant(std::string_view name, double value);

}  // namespace sonavex::models
