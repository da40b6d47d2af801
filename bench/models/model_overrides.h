#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "siblings/inference/model_constants.h"

namespace sonavex::bench {

/// The models' constants with overrides applied, and what was applied.
struct Overridden {
    models::ModelConstants constants;
    /// One line per override: its name, the value given and the shipped one.
    std::vector<std::string> applied;
};

/// Applies `overrides`, NAME=VALUE pairs separated by commas, to the shipped constants. Throws
/// std::invalid_argument for a name that no model reads, a pair without a value, or a value that
/// is not a finite number.
Overridden WithOverrides(std::string_view overrides);

/// Every name that WithOverrides takes.
std::vector<std::string> ConstantNames();

}  // namespace sonavex::bench
