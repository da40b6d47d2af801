#pragma once

#include <string_view>

namespace sonavex::models {

/// `value`, the constant of a model named `name`, unless the environment variable
/// SONAVEX_MODEL_CONSTANTS gives it another ("NAME=VALUE" pairs separated by commas), so that an
/// evaluation can sweep a constant without a rebuild. The variable is read once per process; a
/// value that is not a finite number is left out.
double ModelConstant(std::string_view name, double value);

}  // namespace sonavex::models
